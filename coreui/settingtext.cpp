/*
 * Puts a validator on line edits so that an edit whose text the settings file cannot hold is
 * refused. The validator notes each refusal, and the handler of the box's inputRejected signal
 * reads and clears that note to decide whether to tell the user why.
 */
#include "coreui/settingtext.h"

#include "core/services.h"
#include "core/textfile.h"

#include <QLineEdit>
#include <QValidator>

#include <utility>

const char* const kSettingTextRefused =
    "A NUL character cannot be kept in the settings file: the text was not taken, the box keeps what it had.";

namespace {

// Refuses a text the settings file cannot hold, and remembers that it did,
// so that the box's refusal is said only for this reason.
class SettingTextValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        if (ini_can_hold(input))
            return Acceptable;
        refused_ = true;
        return Invalid;
    }
    bool take_refused() const { return std::exchange(refused_, false); }

private:
    mutable bool refused_ = false;
};

} // namespace

void refuse_unkeepable_setting_text(QLineEdit* box)
{
    // A box that already has a validator keeps it, so a repeated call adds no second connection
    // and no second message.
    if (!box || box->validator())
        return;
    auto* validator = new SettingTextValidator(box);
    box->setValidator(validator);
    // Qt also emits inputRejected for other causes, such as a paste beyond the maximum length;
    // those find no note and stay silent.
    QObject::connect(box, &QLineEdit::inputRejected, box, [validator] {
        if (validator->take_refused())
            notifier().message(QString::fromLatin1(kSettingTextRefused));
    });
}

void refuse_unkeepable_setting_text_in(QWidget* window)
{
    if (!window)
        return;
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        refuse_unkeepable_setting_text(box);
}
