/*
 * Gives the link tests a TCP peer in the same process and a fixture that ties the link's global
 * state to it. The peer cuts incoming bytes into requests, keeps them and passes each to the
 * respond callback if one is set. The fixture resets the globals and hooks around a test,
 * open_link() joins both ends, and start_ticking() drives Timer2_Timer() from the event loop.
 */
#include "tests/link/linktestsupport.h"

#include "core/messages.h"
#include "core/wait.h"
#include "link/richieste.h"
#include "link/tcplink.h"

namespace {
constexpr int kPeerWaitMs = 5000;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray mbap(const QByteArray& pdu)
{
    // The length is high byte first and counts the PDU alone: five bytes give 00 00 00 00 00 05.
    // send() can fill in the first two bytes.
    QByteArray frame = hex("00 00 00 00");
    frame.append(static_cast<char>(pdu.size() >> 8));
    frame.append(static_cast<char>(pdu.size() & 0xFF));
    return frame + pdu;
}

LoopbackPeer::LoopbackPeer()
{
    // Port 0 lets the system pick a free port; SetUp() asserts that one was obtained.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        connection_ = server_.nextPendingConnection();
        QObject::connect(connection_, &QTcpSocket::readyRead, connection_, [this] { take_requests(); });
    });
}

void LoopbackPeer::take_requests()
{
    unframed += connection_->readAll();
    // A request is its 6-byte header, the length field's bytes and one 0x00.
    while (unframed.size() >= 6) {
        const int length = (static_cast<quint8>(unframed.at(4)) << 8) | static_cast<quint8>(unframed.at(5));
        // TCP may deliver part of a request, so the bytes wait in unframed. With length 6 a
        // request takes 13 bytes.
        if (unframed.size() < 6 + length + 1)
            return;
        const QByteArray request = unframed.left(6 + length + 1);
        unframed.remove(0, request.size());
        requests.append(request);
        // Set before respond runs, so a reply sent from the callback carries this request's id.
        last_id_ = request.left(2);
        if (respond)
            respond(request);
    }
}

void LoopbackPeer::send(const QByteArray& sent)
{
    QByteArray bytes = sent;
    // Stamps each whole frame whose first four bytes are zero, and stops at the first that differs
    // or is cut short, sending the rest unchanged.
    for (qsizetype at = 0; echo_ids && at + 6 <= bytes.size() && bytes.mid(at, 4) == QByteArray(4, '\0');) {
        const int length = (static_cast<quint8>(bytes.at(at + 4)) << 8) | static_cast<quint8>(bytes.at(at + 5));
        if (at + 6 + length > bytes.size())
            break;
        bytes.replace(at, 2, last_id_);
        at += 6 + length;
    }
    connection_->write(bytes);
    connection_->flush();
}

bool LoopbackPeer::wait_for_connection()
{
    return wait_until([this] { return connection_ != nullptr; }, kPeerWaitMs);
}

void LinkFixture::SetUp()
{
    ServicesFixture::SetUp();
    ASSERT_TRUE(peer.port() != 0);
    reset_tcp_link_state();
    richieste_query = {};
    coda_comandi = {};
    empty_write_queue();
    STR_quarvel_trap_error = messaggi_predefiniti();
    link_ports = {};
    link_ports.Timer1 = &timer1;
    link_ports.Timer2 = &timer2;
    link_ports.StatusBar1 = &status;
    link_ports.Connect = &window;
    tcp_link_hooks.closed_connection = [this] { ++closed_connection_calls; };
    tcp_link_hooks.GET_Slave_ID = [this](int unit) {
        login_units.append(unit);
        return login_result;
    };
    tcp_link_hooks.abilita_menu_connessione = [this](bool on) { menu_calls.append(on); };
    ticker_.setInterval(0);
}

void LinkFixture::TearDown()
{
    // Ticks stop first, and the socket is detached before it is deleted, so the link never holds a
    // dangling pointer.
    ticker_.stop();
    attach_Winsock1(nullptr);
    client.reset();
    link_ports = {};
    tcp_link_hooks = {};
    reset_tcp_link_state();
    STR_quarvel_trap_error.clear();
    ServicesFixture::TearDown();
}

void LinkFixture::open_link()
{
    client = std::make_unique<QTcpSocket>();
    attach_Winsock1(client.get());
    client->connectToHost(QHostAddress::LocalHost, peer.port());
    ASSERT_TRUE(
        wait_until([this] { return client->state() == QAbstractSocket::ConnectedState; }, kPeerWaitMs));
    ASSERT_TRUE(peer.wait_for_connection());
    connesso_TCP = true;
    connessione_aperta = true;
    tipo_connessione = 1;
}

void LinkFixture::start_ticking(std::function<bool()> may_tick)
{
    // Drops the handler of an earlier call, which would otherwise tick as well.
    QObject::disconnect(&ticker_, nullptr, nullptr, nullptr);
    QObject::connect(&ticker_, &QTimer::timeout, &ticker_, [this, may_tick] {
        if (!timer2.enabled() || !may_tick())
            return;
        Timer2_Timer();
        waiting_after_tick.append(attesa_risposta);
    });
    ticker_.start();
}
