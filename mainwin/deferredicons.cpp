/*
 * Postpones loading the toolbar extension icons until one is needed. DeferredIconStyle hands out a
 * QIcon around a DeferredIconEngine, which remembers the request and passes it to the base style
 * on first use.
 */
#include "mainwin/deferredicons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QWidget>

namespace {

// One of the base style's standard icons, asked for when first used.
class DeferredIconEngine final : public QIconEngine {
public:
    DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap icon, const QWidget* widget)
        : style_(style), icon_(icon), widget_(widget)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Device pixels, as asked: the icon sets the pixel ratio of the result.
        return loaded().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().availableSizes(mode, state);
    }
    // Asking for the name loads the icon too.
    QString iconName() override { return loaded().name(); }
    // The styles always have these icons: saying so needs no loading.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& loaded()
    {
        // The flag, not the icon, records the attempt: an empty result is kept and not asked for
        // again.
        if (!loaded_) {
            loaded_ = true;
            if (style_)
                icon_loaded_ = style_->standardIcon(icon_, nullptr, widget_);
        }
        return icon_loaded_;
    }

    // The icon can outlive the style and the widget. QPointer then turns null: without the style
    // the icon stays empty, without the widget the style is asked with none.
    QPointer<const QStyle> style_;
    QStyle::StandardPixmap icon_;
    QPointer<const QWidget> widget_;
    bool loaded_ = false;
    QIcon icon_loaded_;
};

} // namespace

DeferredIconStyle::DeferredIconStyle(QStyle* base) : QProxyStyle(base)
{
    // Needs a base that is not null, as its name is read here.
    setObjectName(base->objectName());
}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // An option is only valid during the call, so requests with one go straight through. The
    // engine gets baseStyle(), because asking this style again would only return another deferred
    // icon.
    if (option == nullptr &&
        (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton))
        return QIcon(new DeferredIconEngine(baseStyle(), icon, widget));
    return QProxyStyle::standardIcon(icon, option, widget);
}

void use_deferred_icons()
{
    // The proxy becomes the old style's parent first, so setStyle does not delete it.
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()));
}
