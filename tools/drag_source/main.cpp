// A drag source in a process of its own. Its window (title "drag_source"
// unless --title says otherwise) shows the text it drags; a press of the left
// button on it starts a drag of that text, which ends where the pointer
// releases it. Each line read on standard input is the text of the next drag.
// On standard output: "READY" once the window is shown, "text <t>" once a
// line is taken, "dragged <n> <action>" as drag n ends (action: copy, move,
// link or none when nothing took it).
//
//   drag_source [--title T] [--text T] [--at X,Y]

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString action_name(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return QStringLiteral("copy");
    case Qt::MoveAction:
        return QStringLiteral("move");
    case Qt::LinkAction:
        return QStringLiteral("link");
    default:
        return QStringLiteral("none");
    }
}

class Source final : public QLabel {
public:
    explicit Source(const QString& text)
    {
        setAlignment(Qt::AlignCenter);
        setFrameStyle(QFrame::Box);
        set_text(text);
    }
    void set_text(const QString& text)
    {
        text_ = text;
        setText(text.isEmpty() ? QStringLiteral("(empty)") : text);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        if (!ready_) {
            ready_ = true;
            say(QStringLiteral("READY"));
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setText(text_);
        drag->setMimeData(mime);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        say(QStringLiteral("dragged %1 %2").arg(++drags_).arg(action_name(done)));
    }

private:
    QString text_;
    int drags_ = 0;
    bool ready_ = false;
};

QString option(const QStringList& args, const QString& name, const QString& fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    Source source(option(args, QStringLiteral("--text"), QString()));
    source.setWindowTitle(option(args, QStringLiteral("--title"), QStringLiteral("drag_source")));
    source.resize(160, 60);
    const QStringList at = option(args, QStringLiteral("--at"), QString()).split(QLatin1Char(','));
    if (at.size() == 2)
        source.move(at.at(0).toInt(), at.at(1).toInt());

    // Standard input: one drag text a line; its end ends the program.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, static_cast<qsizetype>(got));
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString text = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            source.set_text(text);
            say(QStringLiteral("text ") + text);
        }
    });
    source.show();
    return app.exec();
}
