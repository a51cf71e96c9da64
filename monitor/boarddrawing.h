#pragma once
// The pictures of the controller boards of the runtime status window, drawn by
// our own code: the circuit board with its terminal blocks along the top
// (inputs, analogue outputs) and bottom (outputs), processor, Ethernet jack and
// generation mark.

#include <QWidget>

class BoardDrawing : public QWidget {
public:
    // top_terminals and bottom_terminals: the terminal groups along each edge.
    BoardDrawing(const QString& generation, int top_terminals, int bottom_terminals, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString generation_;
    int top_;
    int bottom_;
};
