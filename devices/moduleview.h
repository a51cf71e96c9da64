#pragma once
// What a module window shows after one answer, and how its typed outputs
// behave. Decoders build a ModuleView from the answer bytes; the window puts
// it on its controls by name ("Name_i" for member i of a control array).
// ModuleField is the key filter and focus-out write of one typed output box.

#include <QColor>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class EditDiscipline;
class QLineEdit;
class QWidget;

inline const QColor kModuleLampOn(0, 192, 0);
inline const QColor kModuleLampOff(255, 0, 0);

struct ModuleView {
    std::map<QString, QString> texts; // box name -> text
    std::map<QString, QColor> lamps;  // lamp name -> colour
    std::map<QString, QString> tags;  // lamp name -> the value its button writes
    std::optional<quint32> bits;      // the bit map the answer carried
    std::vector<qint16> registers;    // the registers the answer carried
};

// Puts the view on the window's boxes (QLineEdit) and lamps (Lamp).
void show_module_view(QWidget* window, const ModuleView& view);

// The 16-bit value in upper-case hexadecimal without leading zeros (-1 FFFF).
QString module_hex_text(qint16 value);

// Lamps lamp_0 .. lamp_(lamps-1), one per bit from bit 0: green when set,
// red when clear.
void paint_bits(ModuleView& view, const QString& lamp, int lamps, quint32 bits);

// What leaving a typed output box does with its text.
struct ModuleEntry {
    enum class Outcome {
        Write,   // value is written
        Nothing, // the box is empty: nothing is written
        Refused, // no number, or one outside -32768..32767: nothing is written
    };
    Outcome outcome = Outcome::Nothing;
    qint16 value = 0;
};
// takes_minus: the box's key filter takes "-"; else a negative is refused.
ModuleEntry module_entry(const QString& text, bool takes_minus = true);
// The same for a box that shows and reads hexadecimal (0 to FFFF).
ModuleEntry module_hex_entry(const QString& text);

// How a typed output box reads its text.
enum class ModuleDigits { Unsigned, Signed, Hex };

// Whether a typed character is taken: digits, and the minus where allowed
// (hex digits in a hex box).
bool module_key_accepted(QChar c, bool minus);
bool module_key_accepted(QChar c, ModuleDigits digits);

// A typed output box of a module window, on the window's edit discipline
// (datawindow/editdiscipline.h): filters its keys, any change of its text by
// the user arms the edit flag for the box, and leaving the edited box calls
// `left` with its value when it holds a number that fits 16 bits. A box
// tabbed through, an empty box and a refused entry write nothing; a refused
// entry is said on the status bar. A box left without a write shows the
// module's last value again.
class ModuleField : public QObject {
public:
    ModuleField(QLineEdit* box, EditDiscipline& edits, bool minus, std::function<void(qint16)> left);
    ModuleField(QLineEdit* box, EditDiscipline& edits, ModuleDigits digits, std::function<void(qint16)> left);

    QLineEdit* box() const { return box_; }
    // Shows a value the module sent (not while the user is in the box); it
    // is the value a box left without a write shows again.
    void show(const QString& text);
    // Empties the box and forgets its last value.
    void clear();
    // The box is left: its edit, if any, is written.
    void leave();
    // The module's last value shown again.
    void restore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    EditDiscipline& edits_;
    ModuleDigits digits_;
    std::function<void(qint16)> left_;
    QString last_;
};
