#pragma once
// The two small windows of the "Info" menu: "Info Quarvel" with the program's
// version, the supported controller protocols and the command-line summary,
// and the web-site dialog that opens the maker's home page in the browser.
// Neither has a language file: their texts are the designed ones.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QGroupBox;
class QPushButton;
class QTextEdit;

inline const QString kAboutFormWindow = QStringLiteral("About_form");
inline const QString kWebSiteWindow = QStringLiteral("Stelmar_web");

// The version box: title and version, one line per supported TCP protocol,
// and the compact controller's line without a line end.
QString about_version_text(const QString& title, int major, int minor, int revision, const QStringList& versions);

class About_form final : public QWidget {
public:
    explicit About_form(const QString& version_text, QWidget* parent = nullptr);

    void redraw_form();
    QTextEdit* About_REV() const { return About_REV_; }
    QGroupBox* Frame1() const { return Frame1_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QGroupBox* Frame1_;
    QTextEdit* About_REV_;
    bool in_redraw_ = false;
};

class Stelmar_web final : public QWidget {
public:
    // home: the web site's home page, opened by "WEB Site".
    explicit Stelmar_web(const QString& home, QWidget* parent = nullptr);

    // Opens an address in the browser (the desktop's default one unless
    // replaced); false when no browser could start, which the dialog reports.
    std::function<bool(const QString& address)> open_address;

private:
    QString home_;
    QPushButton* Command1_;
    QPushButton* Software_download_;
};
