// The Italian language files the program ships, one per window: with them in
// the language folder every window, the main window's menus and the e-mail
// report find each text they read, and no window keeps a design caption.

#include "core/wait.h"
#include "notices/emailreport.h"

#include "tests/mainwin/window/startedmainwindow.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

namespace {

class ShippedLanguageFiles : public StartedMainWindow {
protected:
    void SetUp() override
    {
        StartedMainWindow::SetUp();
        const QString folder = data_path("prog/language");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QFileInfo& f : QDir(QStringLiteral(QUARVEL_LANGUAGE_DIR)).entryInfoList(QDir::Files))
            ASSERT_TRUE(QFile::copy(f.filePath(), folder + "/" + f.fileName()));
    }

    // The texts a window shows that are names its designer gave ("Form1", "Frame3").
    static QStringList design_captions(const QString& name, const QWidget* w)
    {
        static const QRegularExpression design(QStringLiteral("^(Form|Frame|Command|Label|Check|Option)\\d+$"));
        QStringList texts{w->windowTitle()};
        for (const auto* box : w->findChildren<QGroupBox*>())
            texts.append(box->title());
        for (const auto* label : w->findChildren<QLabel*>())
            texts.append(label->text());
        for (const auto* button : w->findChildren<QAbstractButton*>())
            texts.append(button->text());
        QStringList found;
        for (const QString& t : texts) {
            if (design.match(t).hasMatch())
                found.append(name + ": " + t);
        }
        return found;
    }

    // Log lines of texts not found: a window's file in the language folder
    // that did not load, a section or a key that is missing. A file named
    // after the connected controller's maker and model is tried before the
    // general one and may be absent; the vocabulary tables ("ext_...") are
    // no window's texts and have built-in rows.
    QStringList misses() const
    {
        const QString language_folder = data_path("prog/language/");
        QStringList out;
        for (const QString& line : log_texts()) {
            static const QString unable = QStringLiteral("ERROR (IMPORT_language_file): Unable to open ");
            const QString file = line.startsWith(unable) ? line.mid(unable.size()) : QString();
            const bool window_file = file.startsWith(language_folder) &&
                                     !file.mid(language_folder.size()).startsWith("ext_") &&
                                     !file.contains("ID_NOT_FOUND");
            if (window_file || line.startsWith("ERROR (get_field)"))
                out.append(line);
        }
        return out;
    }
};

TEST_F(ShippedLanguageFiles, EveryWindowFindsEveryTextItReads)
{
    start();
    QStringList captions = design_captions("Quarvel_mdi", window.get());
    WindowRegistry& registry = window->finestre();
    for (const QString& name : registry.names()) {
        QWidget* w = registry.show(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        process_pending_events();
        captions += design_captions(name, w);
        registry.unload(name);
        process_pending_events();
    }
    const ReportLabels labels = carica_etichette_report();
    EXPECT_EQ(labels.Stato, "Stato caldaia:") << "the e-mail report's labels";

    EXPECT_EQ(misses(), QStringList{}) << misses().join('\n').toStdString();
    EXPECT_EQ(captions, QStringList{}) << captions.join('\n').toStdString();
}

// Each file is Windows-1252 text with CR LF line ends, named by the window's
// prefix and the Italian language code.
TEST_F(ShippedLanguageFiles, FilesAreAnsiTextWithCrLf)
{
    const QFileInfoList files = QDir(QStringLiteral(QUARVEL_LANGUAGE_DIR)).entryInfoList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QFileInfo& f : files) {
        EXPECT_EQ(f.suffix(), "ITA") << f.fileName().toStdString();
        QFile file(f.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n")) << f.fileName().toStdString();
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << f.fileName().toStdString();
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << f.fileName().toStdString();
    }
}

} // namespace
