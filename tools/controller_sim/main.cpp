// Controller simulator: a full-size controller's Modbus TCP side on loopback.
//
//   controller_sim [--port N] [--seed FILE] [--log FILE] [--strict]
//                  [--silent-logins K] [--delay-ms MS] [--split [--split-pause-ms MS]]
//                  [--bad-count] [--log-reads] [--refuse-write A]... [--refuse-coil A]...
//                  [--refuse-read A]... [--flicker-register A]... [--clock-register A]...
//                  [--count-register A]...
//                  [--generation 14|15] [--prompt-logins] [--mute-after-login] [--log-answers]
//                  [--late-ms MS [--late-addr A|A:N]... [--late-times K] [--late-request N]...] [--zero-ids]
//                  [--stray-byte] [--wrong-protocol] [--repeat-ms MS] [--late-every N]
//                  [--zeros-before N [--zeros-count K]] [--copy-ms MS [--copy-every N]]
//                  [--protocol-copy-before N]
//
// Prints "PORT n" once it listens on 127.0.0.1, then one line per event:
// "LOGIN n passwords=ok", "LOGIN n passwords=wrong:RO,RW", "LOGIN n silent",
// "WRITE fc=6 addr=A value=V" (V signed 16-bit), "WRITE fc=5 addr=A value=0|1",
// and with --log-reads "READ fc=F addr=A count=N" for every read request as it
// came (before any refusal). --refuse-write A (or --refuse-coil A, each may be
// given more than once) answers a single write to register (coil) A with
// exception 04, leaves the value as it was and prints
// "REFUSED fc=6 addr=A value=V" (or fc=5) instead of the WRITE line.
// --refuse-read A (each may be given more than once) answers every read
// (codes 1 to 4) starting at address A with exception 02 and prints
// "REFUSED fc=F addr=A count=N".
// --flicker-register A (each may be given more than once) answers register A
// (holding or input) with its value and its value plus one in turn, read
// after read, as a temperature on the edge between two degrees.
// --clock-register A (each may be given more than once) answers register A
// (holding or input) with the wall clock in half-seconds, modulo 10000: a
// value that moves every 0.5 s, which tells a reader on the same machine
// when its read was answered. --count-register A (each may be given more
// than once) answers register A with the number of its reads before (0 at
// the first), so a reader can tell which read a value came from.
// --prompt-logins answers log-ins at once whatever --delay-ms says;
// --mute-after-login answers the log-in and then nothing more (requests are
// still recorded), as a controller that hangs after it accepted the program;
// --log-answers prints "ANSWER fc=F addr=A" (or "ANSWER fc=17") when an
// answer has gone out, and "CLOSED" when the program closes the connection.
// --late-addr A (each may be given more than once) makes the answers to
// requests starting at address A (or meter A, event block A) wait --late-ms
// instead of --delay-ms, only the first K of them with --late-times K
// (A:N: only requests of N registers or bits starting there);
// --late-request N does the same for the Nth request after the log-in
// (log-ins not counted). Each late answer prints "LATE fc=F addr=A" as its
// request comes; answers still leave in the order their requests came, as
// from a controller that answers one request after the other. --zero-ids
// answers with transaction id 0 whatever id the request carried.
// --stray-byte sends one byte 0x00 after every answer, in a segment of its
// own; --wrong-protocol sends before every answer, in a segment of its own, a
// copy of it under protocol id 1 with every byte after the byte count 0x55.
// --repeat-ms MS sends every answer a second time, MS later (0: right behind
// it); the copy keeps its place: the answers behind it wait for it.
// --late-every N answers every Nth request after the log-in late, as
// --late-request does.
// Answers are counted from the first log-in over every connection: a habit
// of one answer happens once a run. --zeros-before N sends, once, K bytes
// 0x00 (--zeros-count K, 4 unless given) in a segment of their own right
// before the Nth answer after the log-in. --copy-ms MS sends every answer (every Nth with --copy-every N) a
// second time MS later on its own time: the answers behind it do not wait,
// so a copy later than the next answer comes after it (out of order).
// --protocol-copy-before N sends, once, right before the Nth answer after
// the log-in and in the same segment, a copy of the answer before it under
// protocol id 1, so its bytes run straight into the Nth answer's.
// The seed file format is described in seed.cpp; sample_seed.txt is an example.
//
// Function codes: 17 log-in (identification), 1 coils, 2 discrete inputs,
// 3 holding registers, 4 input registers, 8 the 32 emergency flags (start and
// count as for a bit read, bit k of the answer is flag start + k, first byte
// least significant), 12 one M-Bus meter record (start = meter 0 to 39,
// count 1; 182 bytes), 5 and 6 single writes answered with the echo, 9 the
// event log and 10 the data log (logs.h). Anything
// else gets exception 01. Addresses the seed did not give read as 0 and are
// stored by writes, unless --strict, which answers them with exception 02.
// The one byte 0x00 the program sends after each request is skipped.

#include "generation.h"
#include "responder.h"
#include "seed.h"
#include "server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

struct Settings {
    quint16 port = 0;
    QString seed_path;
    QString log_path;
    ResponderOptions responder;
    DeliveryOptions delivery;
    int generation = 0; // 14 or 15: overrides the seed's
};

[[noreturn]] void fail(const QString& text)
{
    std::fprintf(stderr, "controller_sim: %s\n", qPrintable(text));
    std::exit(2);
}

int number_option(const QCommandLineParser& parser, const QString& name, int low, int high)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < low || value > high)
        fail(QStringLiteral("--%1 takes a number from %2 to %3").arg(name).arg(low).arg(high));
    return value;
}

QSet<int> address_options(const QCommandLineParser& parser, const QString& name)
{
    QSet<int> out;
    for (const QString& text : parser.values(name)) {
        bool ok = false;
        const int address = text.toInt(&ok);
        if (!ok || address < 0 || address > 65535)
            fail(QStringLiteral("--%1 takes an address from 0 to 65535").arg(name));
        out.insert(address);
    }
    return out;
}

Settings parse_arguments(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated controller over Modbus TCP on 127.0.0.1"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("TCP port, 0 for a free one."), QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("seed"), QStringLiteral("Seed file of registers, bits and identity."), QStringLiteral("FILE")},
        {QStringLiteral("log"), QStringLiteral("Append the event lines (reads, writes, log-ins) to FILE."), QStringLiteral("FILE")},
        {QStringLiteral("strict"), QStringLiteral("Exception 02 for addresses outside the seed.")},
        {QStringLiteral("silent-logins"), QStringLiteral("Leave the first K log-ins unanswered."), QStringLiteral("K"), QStringLiteral("0")},
        {QStringLiteral("delay-ms"), QStringLiteral("Delay every answer."), QStringLiteral("MS"), QStringLiteral("0")},
        {QStringLiteral("split"), QStringLiteral("Send every answer in two pieces.")},
        {QStringLiteral("split-pause-ms"), QStringLiteral("Pause between the two pieces."), QStringLiteral("MS"), QStringLiteral("50")},
        {QStringLiteral("bad-count"), QStringLiteral("Byte count one more than the data in every read answer.")},
        {QStringLiteral("log-reads"), QStringLiteral("Record every read request (function code, start, count).")},
        {QStringLiteral("refuse-write"), QStringLiteral("Answer writes of register A with exception 04."), QStringLiteral("A")},
        {QStringLiteral("generation"), QStringLiteral("Run as controller type 14 or 15."), QStringLiteral("T")},
        {QStringLiteral("refuse-coil"), QStringLiteral("Answer writes of coil A with exception 04."), QStringLiteral("A")},
        {QStringLiteral("prompt-logins"), QStringLiteral("Answer log-ins at once, without the delay.")},
        {QStringLiteral("mute-after-login"), QStringLiteral("Answer the log-in, then nothing more.")},
        {QStringLiteral("log-answers"), QStringLiteral("Record every answer as it goes out, and the connection's close.")},
        {QStringLiteral("late-ms"), QStringLiteral("Delay of the late answers."), QStringLiteral("MS"), QStringLiteral("0")},
        {QStringLiteral("late-addr"), QStringLiteral("Answers to requests starting at A are late."), QStringLiteral("A")},
        {QStringLiteral("late-times"), QStringLiteral("Only the first K answers of each late address are late."),
         QStringLiteral("K"), QStringLiteral("0")},
        {QStringLiteral("late-request"), QStringLiteral("The Nth request after the log-in is answered late."),
         QStringLiteral("N")},
        {QStringLiteral("zero-ids"), QStringLiteral("Answer with transaction id 0 whatever the request carried.")},
        {QStringLiteral("refuse-read"), QStringLiteral("Answer reads starting at A with exception 02."), QStringLiteral("A")},
        {QStringLiteral("flicker-register"), QStringLiteral("Register A reads its value and one more in turn."),
         QStringLiteral("A")},
        {QStringLiteral("clock-register"), QStringLiteral("Register A reads the wall clock in half-seconds."),
         QStringLiteral("A")},
        {QStringLiteral("count-register"), QStringLiteral("Register A reads how many times it was read before."),
         QStringLiteral("A")},
        {QStringLiteral("stray-byte"), QStringLiteral("One byte 0x00 after every answer, in a segment of its own.")},
        {QStringLiteral("wrong-protocol"), QStringLiteral("Before every answer, a copy under protocol id 1.")},
        {QStringLiteral("repeat-ms"), QStringLiteral("Every answer again, MS later."), QStringLiteral("MS"),
         QStringLiteral("-1")},
        {QStringLiteral("late-every"), QStringLiteral("Every Nth request after the log-in is answered late."),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("zeros-before"), QStringLiteral("Once, zero bytes before the Nth answer."), QStringLiteral("N"),
         QStringLiteral("0")},
        {QStringLiteral("zeros-count"), QStringLiteral("How many zero bytes --zeros-before sends."),
         QStringLiteral("K"), QStringLiteral("4")},
        {QStringLiteral("copy-ms"), QStringLiteral("Answers again MS later, on their own time."), QStringLiteral("MS"),
         QStringLiteral("-1")},
        {QStringLiteral("copy-every"), QStringLiteral("Only every Nth answer is copied by --copy-ms."),
         QStringLiteral("N"), QStringLiteral("1")},
        {QStringLiteral("protocol-copy-before"),
         QStringLiteral("Once, a copy under protocol id 1 running into the Nth answer."), QStringLiteral("N"),
         QStringLiteral("0")},
        {QStringLiteral("stale-meter"),
         QStringLiteral("The first answer to meter N's record is lost and the last answer goes again in its place."),
         QStringLiteral("N")},
    });
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));

    Settings s;
    s.port = static_cast<quint16>(number_option(parser, QStringLiteral("port"), 0, 65535));
    s.seed_path = parser.value(QStringLiteral("seed"));
    s.log_path = parser.value(QStringLiteral("log"));
    s.responder.strict = parser.isSet(QStringLiteral("strict"));
    s.responder.bad_count = parser.isSet(QStringLiteral("bad-count"));
    s.responder.log_reads = parser.isSet(QStringLiteral("log-reads"));
    s.responder.refused_registers = address_options(parser, QStringLiteral("refuse-write"));
    s.responder.refused_coils = address_options(parser, QStringLiteral("refuse-coil"));
    s.responder.silent_logins = number_option(parser, QStringLiteral("silent-logins"), 0, 1000000);
    s.delivery.delay_ms = number_option(parser, QStringLiteral("delay-ms"), 0, 600000);
    s.delivery.split = parser.isSet(QStringLiteral("split"));
    s.delivery.prompt_logins = parser.isSet(QStringLiteral("prompt-logins"));
    s.delivery.log_answers = parser.isSet(QStringLiteral("log-answers"));
    s.responder.mute_after_login = parser.isSet(QStringLiteral("mute-after-login"));
    if (parser.isSet(QStringLiteral("generation")))
        s.generation = number_option(parser, QStringLiteral("generation"), 14, 15);
    s.delivery.split_pause_ms = number_option(parser, QStringLiteral("split-pause-ms"), 0, 600000);
    s.delivery.late_ms = number_option(parser, QStringLiteral("late-ms"), 0, 600000);
    for (const QString& text : parser.values(QStringLiteral("late-addr"))) {
        const QStringList parts = text.split(QLatin1Char(':'));
        bool ok = false;
        const int address = parts.value(0).toInt(&ok);
        int count = -1;
        if (ok && parts.size() == 2)
            count = parts.value(1).toInt(&ok);
        if (!ok || parts.size() > 2 || address < 0 || address > 65535 || (parts.size() == 2 && (count < 1 || count > 65535)))
            fail(QStringLiteral("--late-addr takes an address A or A:N"));
        if (count < 0)
            s.delivery.late_addresses.insert(address);
        else
            s.delivery.late_reads.insert({address, count});
    }
    s.delivery.late_times = number_option(parser, QStringLiteral("late-times"), 0, 1000000);
    s.delivery.late_requests = address_options(parser, QStringLiteral("late-request"));
    s.delivery.zero_ids = parser.isSet(QStringLiteral("zero-ids"));
    s.responder.refused_reads = address_options(parser, QStringLiteral("refuse-read"));
    s.responder.flicker_registers = address_options(parser, QStringLiteral("flicker-register"));
    s.responder.clock_registers = address_options(parser, QStringLiteral("clock-register"));
    s.responder.count_registers = address_options(parser, QStringLiteral("count-register"));
    s.delivery.stray_byte = parser.isSet(QStringLiteral("stray-byte"));
    s.delivery.wrong_protocol = parser.isSet(QStringLiteral("wrong-protocol"));
    s.delivery.repeat_ms = number_option(parser, QStringLiteral("repeat-ms"), -1, 600000);
    s.delivery.late_every = number_option(parser, QStringLiteral("late-every"), 0, 1000000);
    s.delivery.zeros_before = number_option(parser, QStringLiteral("zeros-before"), 0, 1000000);
    s.delivery.zeros_count = number_option(parser, QStringLiteral("zeros-count"), 1, 1000);
    s.delivery.copy_ms = number_option(parser, QStringLiteral("copy-ms"), -1, 600000);
    s.delivery.copy_every = number_option(parser, QStringLiteral("copy-every"), 1, 1000000);
    s.delivery.protocol_copy_before = number_option(parser, QStringLiteral("protocol-copy-before"), 0, 1000000);
    s.delivery.stale_meters = address_options(parser, QStringLiteral("stale-meter"));
    return s;
}

SimModel load_model(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QString error;
    const auto model = parse_seed(QString::fromUtf8(file.readAll()), &error);
    if (!model)
        fail(QStringLiteral("%1: %2").arg(path, error));
    return *model;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const Settings settings = parse_arguments(app);
    SimModel model = load_model(settings.seed_path);
    if (settings.generation)
        apply_generation(model, settings.generation);
    Responder responder(model, settings.responder);
    SimServer server(responder, settings.delivery);
    if (!settings.log_path.isEmpty() && !server.open_log(settings.log_path))
        fail(QStringLiteral("cannot write %1").arg(settings.log_path));
    if (!server.listen(settings.port))
        fail(QStringLiteral("cannot listen: %1").arg(server.error()));
    std::fprintf(stdout, "PORT %u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
