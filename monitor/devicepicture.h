#pragma once
// The small drawings behind the boxes of a device frame: a drive, a power
// meter, a bus module or an analyser, drawn by our own code.

#include <QWidget>

class DevicePicture : public QWidget {
public:
    enum class Kind { Drive, Meter, Module, Analyser };
    DevicePicture(Kind kind, QWidget* parent);
    Kind kind() const { return kind_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
};
