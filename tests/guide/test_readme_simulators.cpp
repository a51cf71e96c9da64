// "Try it without hardware" as a newcomer follows it: each command of its
// blocks runs on the build (the serial pairs made, the simulators started and
// ready), and each simulator then answers where the README sends the program:
// the controller on its TCP port, the RS485 devices and the M-Bus meter on
// the port number that the README's "[Serial_ports]" lines map, opened
// through the program's own serial line as its windows open it.

#include "core/wait.h"
#include "link/serialline.h"
#include "mainwin/serialports.h"
#include "tests/guide/readme.h"

#include <QRegularExpression>
#include <QTcpSocket>

#include <functional>

namespace {

const QString kSection = QStringLiteral("Try it without hardware");
constexpr int kAnswerMs = 30000;

// Modbus RTU's CRC, low byte first on the line.
QByteArray with_crc(QByteArray frame)
{
    quint16 crc = 0xFFFF;
    for (const char c : frame) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

class ReadmeSimulators : public ::testing::Test {
protected:
    void TearDown() override
    {
        line.close();
        serial_port_map.clear();
    }

    // Runs the subsection's commands, then reads its "[Serial_ports]" block
    // as the program reads its settings file; the port number it maps, 0
    // when a command failed or the block maps no single port.
    int run_and_map(const QString& subsection)
    {
        const QList<ReadmeBlock> blocks = readme_blocks(readme_text(), kSection, subsection);
        if (const ::testing::AssertionResult ran = runner.run(blocks); !ran) {
            ADD_FAILURE() << ran.message();
            return 0;
        }
        QStringList ini{QString()}; // line 0 is no line of the file
        for (const ReadmeBlock& b : blocks)
            if (b.is_ini())
                for (const QString& l : b.lines)
                    ini.append(runner.localised(l));
        leggi_porte_seriali(ini);
        return serial_port_map.size() == 1 ? serial_port_map.begin()->first : 0;
    }

    // Sends the request on the open line and waits until the answer is whole.
    QByteArray exchange(const QByteArray& request, const std::function<bool(const QByteArray&)>& whole)
    {
        QByteArray answer;
        line.write(request);
        wait_until(
            [&] {
                answer += line.read(0);
                return whole(answer);
            },
            kAnswerMs);
        return answer;
    }

    ReadmeRunner runner;
    QSerialLine line;
};

TEST_F(ReadmeSimulators, TheControllerSimulatorAnswersOnThePortGiven)
{
    const QList<ReadmeBlock> blocks = readme_blocks(readme_text(), kSection, QStringLiteral("A controller"));
    ASSERT_FALSE(blocks.isEmpty());
    ASSERT_TRUE(runner.run(blocks));
    const QRegularExpressionMatch port =
        QRegularExpression(QStringLiteral("--port (\\d+)")).match(blocks.first().lines.join(' '));
    ASSERT_TRUE(port.hasMatch());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, runner.port(port.captured(1).toUShort()));
    ASSERT_TRUE(wait_until([&] { return socket.state() == QAbstractSocket::ConnectedState; }, kAnswerMs));
    // Read one holding register: transaction 7, unit 1.
    socket.write(QByteArray::fromHex("000700000006010300000001"));
    QByteArray answer;
    wait_until(
        [&] {
            answer += socket.readAll();
            return answer.size() >= 9;
        },
        kAnswerMs);
    ASSERT_GE(answer.size(), 9) << answer.toHex().toStdString();
    EXPECT_EQ(answer.left(2).toHex(), "0007");
    EXPECT_EQ(static_cast<quint8>(answer.at(7)) & 0x7F, 3);
}

TEST_F(ReadmeSimulators, TheRs485SimulatorAnswersOnThePortNumberTheSettingsMap)
{
    const int port = run_and_map(QStringLiteral("RS485 modules"));
    ASSERT_GT(port, 0);
    ASSERT_TRUE(line.open(QString::number(port), QStringLiteral("19200,E,8,1")).ok());
    // Holding register 0 of the compact controller with id 1: 100 in the
    // sample seed the README names.
    const QByteArray answer = exchange(with_crc(QByteArray::fromHex("010300000001")),
                                     [](const QByteArray& a) { return a.size() >= 7; });
    EXPECT_EQ(answer.toHex(), with_crc(QByteArray::fromHex("0103020064")).toHex());
}

TEST_F(ReadmeSimulators, TheCompactControllersLiveValuesAreThoseTheReadmeNames)
{
    // "(flue gas 140 °C, state "Normale")"
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("flue gas (\\d+) °C, state \"(\\w+)\"")).match(readme_text().simplified());
    ASSERT_TRUE(said.hasMatch());
    const int port = run_and_map(QStringLiteral("RS485 modules"));
    ASSERT_GT(port, 0);
    ASSERT_TRUE(line.open(QString::number(port), QStringLiteral("19200,E,8,1")).ok());
    // The compact controller's states by their number, as its protocol lists them.
    const QStringList states{"Off", "CheckUp", "Preriscaldo", "Precarica", "Accensione", "Stabilizzazione",
                             "Recupero accensione", "Normale", "Pulizia periodica", "Modulazione", "Mantenimento",
                             "Mantenimento ON", "Sicurezza", "Allarme", "Spegnimento accidentale", "Spegnimento",
                             "Pulizia finale", "Test"};
    // Input registers 13 to 16 of id 1, as the seed's option bits lay them
    // out: flue gas, boiler, tank, state.
    const QByteArray answer = exchange(with_crc(QByteArray::fromHex("0104000D0004")),
                                     [](const QByteArray& a) { return a.size() >= 13; });
    ASSERT_EQ(answer.size(), 13) << answer.toHex().toStdString();
    const auto reg = [&](int i) {
        return static_cast<qint16>((static_cast<quint8>(answer.at(3 + 2 * i)) << 8) | static_cast<quint8>(answer.at(4 + 2 * i)));
    };
    EXPECT_EQ(reg(0), said.captured(1).toInt());
    EXPECT_EQ(states.value(reg(3)), said.captured(2));
}

TEST_F(ReadmeSimulators, TheMeterSimulatorAnswersOnThePortNumberTheSettingsMap)
{
    const int port = run_and_map(QStringLiteral("M-Bus meters"));
    ASSERT_GT(port, 0);
    ASSERT_TRUE(line.open(QString::number(port), QStringLiteral("2400,E,8,1")).ok());
    // REQ_UD2 to address 5: its data in a long frame from address 5, whose
    // length byte L counts the bytes between the second 68 and the checksum.
    const QByteArray answer = exchange(QByteArray::fromHex("105B056016"), [](const QByteArray& a) {
        return a.size() >= 2 && a.size() >= static_cast<quint8>(a.at(1)) + 6;
    });
    ASSERT_GE(answer.size(), 9) << answer.toHex().toStdString();
    EXPECT_EQ(answer.left(1).toHex(), "68");
    EXPECT_EQ(answer.mid(4, 3).toHex(), "080572");
    EXPECT_EQ(answer.right(1).toHex(), "16");
}

} // namespace
