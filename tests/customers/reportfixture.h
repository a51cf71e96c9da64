#pragma once
// The customer fixture with the built-in state, event and error-code texts,
// no protocol set up and the clock at 9:05:07 on 7 March 2024.

#include "core/vocabulary.h"
#include "link/presets.h"

#include "clientifixture.h"

#include <QFile>

#include <array>

class ReportFixture : public ClientiFixture {
protected:
    void SetUp() override
    {
        ClientiFixture::SetUp();
        clock.set(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 7)));
        saved_ = {STR_2_stato, STR_LOG_errori, STR_input_conversion};
        STR_2_stato = builtin_rows("STR_2_stato");
        STR_LOG_errori = builtin_rows("STR_LOG_errori");
        STR_input_conversion = builtin_rows("STR_input_conversion");
        reset_presets();
    }
    void TearDown() override
    {
        STR_2_stato = saved_[0];
        STR_LOG_errori = saved_[1];
        STR_input_conversion = saved_[2];
        reset_presets();
        ClientiFixture::TearDown();
    }

private:
    std::array<TextTable, 3> saved_;
};

// The report file of a report asked to stop at 40 lines: it holds the lines
// up to the next stop test (within 20 lines) and ends with a whole line.
inline void expect_report_fermato_a_40(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray testo = f.readAll();
    EXPECT_LE(testo.count("Status ID: "), 60);
    EXPECT_GE(testo.count("Status ID: "), 40);
    EXPECT_TRUE(testo.endsWith("\r\n"));
}
