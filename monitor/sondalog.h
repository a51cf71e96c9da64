#pragma once
// The data recorder window Sondalog: the sampling interval, the file box,
// the on/off box, the sample count and the note for the next row. The
// recording runs in SondalogRecorder; the window forwards its controls'
// events and shows the count and the file. Closing it with its close box
// while recording only minimises it.

#include "monitor/recorder.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

inline const QString kSondalogWindow = QStringLiteral("Sondalog");

// The settings values the window starts from, and where it leaves them when
// it unloads: the interval and whether the recording is to start by itself.
struct SondalogSettings {
    qint16 sondalog_interval = 0;
    bool Enable_sondalog = false;
    std::function<void(qint16 sondalog_interval, bool Enable_sondalog)> store;
};

class Sondalog final : public QWidget {
public:
    explicit Sondalog(SondalogSettings settings, QWidget* parent = nullptr);
    ~Sondalog() override;

    void redraw_form();
    void cancella_campi();
    void set_language();
    void start_sondalog();
    void stop_sondalog();

    // Events, callable as the controls raise them.
    void Slg_ON_OFF_Click();
    void Command1_Click();
    void Timer_sondalog_Timer();

    // An unload that is not the user's close command: the settings values
    // are stored, the recording stops and the window goes.
    void unload_by_program();

    const SondalogRecorder& recorder() const { return recorder_; }
    QTimer* Timer_sondalog() { return &timer_; }
    QLineEdit* Slg_scansione() const { return scansione_; }
    QCheckBox* FILE_SDF_LOG() const { return sdf_; }
    QCheckBox* FILE_DB_LOG() const { return db_; }
    QLineEdit* Slg_nomefile_SDF() const { return nomefile_; }
    QCheckBox* Slg_ON_OFF() const { return on_off_; }
    QLineEdit* Slg_ncampioni() const { return ncampioni_; }
    QLineEdit* Slg_nota() const { return nota_; }
    QPushButton* Command1() const { return command1_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void unload_steps();
    void enable_file_boxes(bool enabled);
    void show_file_error();

    SondalogSettings settings_;
    SondalogRecorder recorder_;
    QGroupBox* frame_;
    QLineEdit* scansione_;
    QCheckBox* sdf_;
    QLineEdit* nomefile_;
    QLabel* stato_; // the recording's stop or its file's loss, said
    QCheckBox* db_;
    QCheckBox* on_off_;
    QLineEdit* ncampioni_;
    QLineEdit* nota_;
    QPushButton* command1_;
    QTimer timer_;
    bool closing_by_program_ = false;
    bool unloaded_ = false;
    QString file_error_;            // the recorder's file error, shown after the tick
    bool file_error_shown_ = false; // its box is open
};
