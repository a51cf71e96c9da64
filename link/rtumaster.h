#pragma once
// The Modbus RTU master of the RS485 line. Clients never touch the port: they
// queue requests {slave, function code, address, count or value} in a ring of
// 41 slots and take their slave's answers from a store kept per slave id. The
// master sends one frame at a time (CRC-16, then one 0x00), gathers the answer
// byte by byte, and files it when its CRC matches and it is the answer of the
// frame on the line: its slave, its function and its shape (the byte count of
// a read, the echo of a write). The next request goes out when an answer
// completes or Timer3 ends the wait.
//
// Answers carry no id: which request a frame answers, if any can be told,
// is for the line's rules (link/rturules.h). A slave answers in order, so
// of the requests whose answers may still come from it, a frame can only be
// the answer of one it fits; it is taken only when that is the request on
// the line and no other request owed could have sent it. A request goes
// out only when no answer owed could be taken for its own; otherwise its
// slave's marker (an identification, which no request of the ring asks)
// goes first, or, while no marker could be told either, a probe after the
// marker wait. An answer that cannot be told is not taken, and that is said
// (program log, panel 8).
// Timer4 is the M-Bus reader's answer wait, ticked here as well.

#include "link/rturules.h"

#include <QDeadlineTimer>
#include <QString>
#include <QtGlobal>

#include <array>

class SerialLine;
class ConnectWindowSink;

struct query_RS485 {
    qint16 slave = 0;
    qint16 fc = 0;
    qint16 indirizzo = 0; // start register or coil, or the single address
    qint16 valore = 0;    // count to read, or the value to write
};

constexpr int kRS485RingLast = 40;                   // ring indexes 0 to 40
constexpr int kRS485MaxPending = 40;                 // requests waiting at most
constexpr int kRS485BufferSize = 301;                // RS485_buffer bytes
constexpr int kRS485MaxGathered = 256;               // answer bytes gathered at most
constexpr int kRS485Slaves = 100;                    // slave ids 1 to 100 have a store
constexpr int kRS485AnswerSlotBytes = 251;           // bytes 0 to 250 of a stored answer
constexpr int kRS485MaxAnswerLength = 250;           // longer answers are not stored
constexpr int kRS485AnswerCopyBytes = 250;           // bytes handed to a client
constexpr int kRS485StoredMax = 40;                  // answers stored per slave at most
constexpr int kRS485TimeoutTicks = 2;                // the wait ends on the tick after this
constexpr int kTimer3IntervalMs = 200;
constexpr int kTimer4IntervalMs = 1000;
constexpr int kMBusWaitTicks = 5;                    // the M-Bus wait ends on the tick after this
constexpr int kRS485MarkerWaitMs = 5000;             // a marker's late answer is waited for this long

using RS485Answer = std::array<quint8, kRS485AnswerSlotBytes>;
using RS485AnswerRing = std::array<RS485Answer, kRS485RingLast + 1>;

extern std::array<query_RS485, kRS485RingLast + 1> RS485_coda_query;
extern int RS485_query_wr;
extern int RS485_query_rd;
extern int RS485_query_pendenti;
// Requests taken from the ring since the start, each sent or dropped when the
// ring was emptied; it never goes back. Counting every request queued from 1,
// request n has had its turn on the line once more than n are taken, or n are
// and the line waits for no answer (RS485_occupato false).
extern quint64 RS485_queries_taken;
// After a marker or probe of a slave goes unanswered, how long no other
// probe goes to it: its reads whose answers could not be told have their
// turn unsent meanwhile.
extern int RS485_marker_wait_ms;
// The master's clock, milliseconds of a steady clock: what its waits are
// measured on. Tests that play a line out in time of their own set it.
using RS485Clock = qint64 (*)();
extern RS485Clock RS485_clock_ms;
qint64 RS485_steady_clock_ms();
// The one frame buffer: the request is built here and the answer gathered here.
extern std::array<quint8, kRS485BufferSize> RS485_buffer;
extern int RS485_lunghezza_frame;
// From a frame handed to the port until its answer completes or the time-out.
extern bool RS485_occupato;
// A complete answer with a good CRC arrived since the last frame went out.
extern bool RS485_risposta_OK;
// Timer3 ticks since the last frame went out.
extern int RS485_timeout_tick;
// The RS485 connection window's "Log enable" box (1 ticked).
extern int log_enable_RS485;
// The answer store: slave id s uses index s - 1.
extern std::array<RS485AnswerRing, kRS485Slaves> RS485_risposte;
extern std::array<int, kRS485Slaves> RS485_risposte_num;
extern std::array<int, kRS485Slaves> RS485_risposte_wr;
extern std::array<int, kRS485Slaves> RS485_risposte_rd;

// The M-Bus reader's answer wait: set when it sends, cleared by a valid
// answer or by Timer4's sixth tick. MBus_rx[0] is the reader's answer flag,
// MBus_rx[1] counts Timer4 ticks since the request.
extern bool MBus_attesa;
extern std::array<qint16, 2> MBus_rx;
// Timer4 ends the M-Bus wait no earlier than this: the time the awaited
// answer takes on the line at the port's speed, pushed on by the reader while
// bytes keep arriving. Expired (the default) for a wait of ticks alone.
extern QDeadlineTimer MBus_line_deadline;

// The main window's RS485 serial control and the RS485 connection window's
// trace box; either may be missing (null).
struct RS485Ports {
    SerialLine* MSComm1 = nullptr; // set through attach_MSComm1
    ConnectWindowSink* Connect_RS485 = nullptr;
};
extern RS485Ports rs485_ports;

// Hands the main window's RS485 line to the master and routes its events to
// MSComm1_OnComm. nullptr detaches it.
void attach_MSComm1(SerialLine* line);
bool RS485_port_open();
// Closes the RS485 port, ignoring any failure; the requests still waiting go
// with it.
void RS485_close_port();

// Everything above back to its start values (tests).
void reset_rtu_master_state();
// Empties the request ring and every slave's stored answers and frees the
// line, so nothing meant for one controller reaches another. The close of a
// link runs it.
void RS485_clear_queues();

// Requests of the slave dropped by RS485_drop_requests since the last call,
// the one on the line among them: their answers will never come. Taking the
// count clears it.
int RS485_take_dropped(int slave);

// Why nothing goes out now: "the RS485 port", the device it was last opened
// on, and "is closed".
QString RS485_port_closed_word();

// Drops every request still waiting and frees the line (the port is gone):
// a request taken before counts as having had its turn, and nothing of it
// reaches a port opened later. The number dropped.
int RS485_drop_requests();

// While held, the ring sends nothing: an identification owns the line and
// reads its answer from RS485_buffer. Releasing it sends the next request
// when the line is free.
void RS485_hold_queue(bool hold);

void RS485_put_queue_query(qint16 slave, qint16 fc, qint16 address, qint16 value);
// Requests to the slave with a read function code (1 to 4) still waiting in
// the ring, so a client can hold back its next reads until these are served.
int RS485_pending_reads(int slave);
// Sends the oldest queued request, or in its turn its slave's marker while
// the slave is out of step.
void RS485_send_next_query();
// Whether nothing can come from the slave but copies of its last answer.
bool RS485_in_step(int slave);
// Requests (markers included) of the slave that ended without an answer
// since its last answer: 0 while it answers.
int RS485_unanswered(int slave);
// What the line shows of the slave now, the one truth every window says:
// it answers in its time, late (only while its last answers came after
// their time-out), not at all (nothing came for its last requests,
// whatever came before), or its answers cannot be told apart (only while
// such come).
RtuSlaveState RS485_slave_state(int slave);
// Its last answers came after their time-out.
bool RS485_answers_late(int slave);
// Its answers cannot be told apart now, or it is set aside for a while
// for it: its reads have their turn unsent.
bool RS485_set_aside(int slave);
// What the slave did with the last read of the function and address that
// ended: 0 answered it, -1 let it go unanswered while it answered later
// requests, else the exception code it refused it with.
int RS485_read_left_empty(int slave, int fc, int address);
// Requests of the slave waiting in the ring or on the line now.
int RS485_waiting_requests(int slave);
void RS485_build_query(qint16 slave, qint16 fc, qint16 address, qint16 value);
void RS485_tx_data();
void RS485_log_tx();

// CRC-16/MODBUS over the bytes, start 0xFFFF, polynomial 0xA001 reflected.
quint16 crc16_modbus(const quint8* bytes, int count);

struct RS485CrcResult {
    quint16 crc = 0;
    bool match = false; // check mode only
};
// Computes, appends (append) or checks (check) the CRC of RS485_buffer.
RS485CrcResult RS485_crc16(bool append, bool check);

void RS485_flush_input();
// Gathers the waiting bytes; true when this call completed an answer.
bool RS485_receive();
void RS485_put_queue_response();
// Copies the oldest stored answer of the slave into destination and returns
// the number stored before the call (0: nothing taken).
int RS485_get_queue_response(int slave, std::array<quint8, kRS485AnswerCopyBytes>& destination);
// The request the answer last taken for the slave answered: its number among
// every request queued (see RS485_queries_taken), 0 for an answer to a frame
// sent outside the ring.
quint64 RS485_taken_answer_request(int slave);
// Where the answer last taken for the slave ended among the bytes the port
// has brought since the master's state was reset: the count of those bytes
// up to and with its last one (0 for none).
quint64 RS485_taken_answer_end(int slave);

// The port's device failed and the line has closed itself: the wait ends,
// the requests still waiting are dropped, the reason goes to the program
// log, the trace box and the status bar, and an open RS485 link is closed.
void RS485_device_lost();

// Event handlers of the port and of the two timers.
void MSComm1_OnComm(int event);
void Timer3_Timer();
void Timer4_Timer();

// Trace lines, CR LF ended: "TX>" and every frame byte; "RX<", every byte
// but the CRC, and the CRC as one 16-bit number, high byte first.
QString rs485_tx_trace_line(const quint8* frame, int length);
QString rs485_rx_trace_line(const quint8* frame, int length, quint16 crc);
