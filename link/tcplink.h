#pragma once
// The Modbus TCP link to a full-size controller: opening and closing the
// socket, one request at a time in buffer_modbus, the wait for its reply, the
// reply check, the time-out on Timer2 ticks, the status-bar panels and the
// traffic trace. A request's wait holds nothing: the task that made it is
// suspended, and its reply, its time-out or the link's close moves it on
// from the event loop, while everything else (a click, a key, a window's
// timer) runs as it comes.

#include "core/task.h"
#include "link/modbusframe.h"

#include <QByteArray>
#include <QString>

#include <array>

class QTcpSocket;

// The one frame buffer: a request is built from index 0 and moved up by the
// MBAP header; an accepted reply is copied over it from index 0 (unit id,
// function code, byte count, data).
constexpr int kBufferModbusSize = 301;
extern std::array<quint8, kBufferModbusSize> buffer_modbus;
// Valid bytes in buffer_modbus: 6 after MB_query, 12 after aggiungi_MBAP, the
// length field after a reply.
extern int lunghezza_frame;
// True when the last request got an accepted reply.
extern bool TCP_last_query;
// True while a request waits for its reply.
extern bool attesa_risposta;
// Timer2 ticks since the request went out.
extern int TCP_timeout_tick;
// Reply time-out in 400 ms ticks (1 to 10, default 3).
extern int TCP_timeout;
// Query counter of status-bar panel 5, shared with the RS485 master.
extern qint32 contatore_query;
// A TCP link is open and logged in: set only once the log-in has filled the
// identity record.
extern bool connesso_TCP;
// Some controller link (TCP or RS485) is open.
extern bool connessione_aperta;
// Kind of the open link: 1 TCP, 0 RS485.
extern int tipo_connessione;
// The connection window's "Log enable" box (1 ticked).
extern int log_enable;
// Bytes received that begin a frame still arriving.
qsizetype tcp_bytes_pending();

constexpr int kTimer2IntervalMs = 400;
constexpr int kConnectWaitMs = 3000;
constexpr qint32 kQueryCounterLimit = 10000000;
// Status-bar panel 4 when the controller's replies could not be told apart.
inline const QString kRepliesUntoldText = QStringLiteral("Modbus replies not told apart");
// Panel 4 while request after request gets its reply only past its wait.
inline const QString kRepliesLateText = QStringLiteral("Modbus replies late");

// Puts all of the above back to their start values.
void reset_tcp_link_state();

// Hands the main window's socket to the link and connects its data-arrival
// and peer-close events. nullptr detaches it.
void attach_Winsock1(QTcpSocket* socket);

// The link may carry the log-in's requests: logged in, or the log-in running
// on a link that no close has ended.
bool link_open_for_log_in();
// The TCP socket is connected (logged in or not).
bool tcp_socket_connected();
// connetti_TCP is setting a link up (its connection or its log-in under way):
// the link is neither up nor given up yet.
bool tcp_link_being_set_up();
// Counts the links connetti_TCP has begun: a task that began on one link
// sees by it that the link it worked for is gone and another has begun.
quint64 tcp_link_number();

// Opens the link to host:port, or closes it when the socket is not closed.
void connetti_TCP(const QString& port_text, const QString& host_text);
// Builds one request in buffer_modbus and, while the link is logged in, sends
// it and waits for the reply; the caller then tests TCP_last_query.
Task<void> MB_query(int unit, int fc, int start, int value);
// Sends the PDU standing in buffer_modbus (lunghezza_frame bytes) and waits.
// Which frame answers it is the line rules' word (tcplinerules.h): on a line
// whose replies carry no usable id a marker may go first, or behind an
// answer that may be a copy; a request whose answer could not be told from
// another's takes none. When nothing on the connection can be told apart
// any more, a new connection is made and the log-in goes out on it again.
Task<void> Send_and_receive_CDM();
// The last request's answer was the controller's refusal (an exception):
// the link works, the request was refused.
bool tcp_last_request_refused();
// The last request took nothing because the frames that came could not be
// told apart.
bool tcp_last_request_untold();
// The last request took nothing although the controller answered: the
// frames that came could not be told apart, or were dropped as copies or as
// frames nothing owed explains.
bool tcp_last_request_dropped();
// The poll found a block it cannot read on this connection (why): the link's
// next request opens a new connection first, as when nothing can be told
// apart, and says so on panel 4 and in the log.
void ask_new_tcp_connection(const QString& why);
// What the poll knows of the blocks it asks for: none gone unread for
// several cycles, one whose reads time out, one whose reads take nothing
// although the controller answers. Panel 4 never says all is well while a
// block goes unread.
enum class UnreadBlocks { none, timed_out, untold };
void set_unread_blocks(UnreadBlocks state);
// The caller's last request got nothing in time, but the controller has
// sent a frame since it went out (its own late reply, or any other): the
// controller is not silent.
bool tcp_last_request_answered_late();
// Panel 4 after a request whose reply came past its wait.
QString tcp_late_reply_text();
// Panel 4's text for the link's state, the last request's answer taken or not.
QString tcp_link_state_text(bool last_taken);
// The last request's answer is known: taken, or said unchanged (the answer
// stored last is the controller's).
bool tcp_last_answer_known();
// The longest a request's wait can last, whatever Timer2 does.
int reply_wait_limit_ms();
// A task is suspended in a request's wait.
bool reply_wait_suspended();
// Puts the MBAP header in front of the PDU and writes the sent-frame trace.
void aggiungi_MBAP();
// Empties the socket's receive side, without waiting; closes the link when
// it is not connected.
void svuota_buffer_RX();
// Writes value into buffer_modbus 0 to 299.
void riempi_buffer(quint8 value);

// Event handlers of the socket and of Timer2.
void Winsock1_DataArrival();
void Winsock1_Close();
void Timer2_Timer();
