#pragma once
// The main window's background panel: the program version, the database
// file and the language on a dark blue ground, above the controller-family
// emblem. It covers the window while the program starts.

#include <QWidget>

class QTextEdit;

// Places of the panel's elements in twips (15 per pixel).
constexpr int kTwipsPerPixel = 15;
constexpr int twips_to_pixels(int twips) { return twips / kTwipsPerPixel; }
constexpr int pixels_to_twips(int pixels) { return pixels * kTwipsPerPixel; }

// The panel's place for the window's outer size, all in twips. Elements in the
// order About_REV, Path_dbase, comandi, Logo_vormex.
struct LogoIntroLayout {
    int top = 0;
    int height = 0;
    int left[4] = {};
};
LogoIntroLayout layout_logo_intro(int outer_width, int outer_height);

// The widget and its children look the same while the main window is disabled.
void keep_enabled_look(QWidget* widget);

// The emblem, drawn by the program itself.
class LogoVormex : public QWidget {
public:
    explicit LogoVormex(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class LogoIntro : public QWidget {
public:
    explicit LogoIntro(QWidget* parent = nullptr);

    QTextEdit* About_REV() const { return about_; }
    QTextEdit* Path_dbase() const { return path_; }
    QTextEdit* comandi() const { return comandi_; }
    QWidget* Logo_vormex() const { return logo_; }

    // Places the panel and its elements for the window's outer size in twips.
    void lay_out(int outer_width, int outer_height, int client_width);

private:
    QTextEdit* about_;
    QTextEdit* path_;
    QTextEdit* comandi_;
    LogoVormex* logo_;
};
