#pragma once
// The application's style, as chosen by Qt (the platform's default, -style or
// QT_STYLE_OVERRIDE), with the toolbar and menu-bar extension icons handed out
// unloaded. Every QMenuBar asks for the extension icon when it is made, and
// the style loads it from an image file, which makes Qt load every image
// format plugin it has; the button that shows it only appears when the menu
// bar is too narrow for its menus. The icon returned here is the style's own,
// loaded the first time it is drawn or measured.

#include <QProxyStyle>

class DeferredIconStyle final : public QProxyStyle {
public:
    // Wraps base (owned from then on).
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes a DeferredIconStyle over the current style the application's style.
// Call before the first widget is made.
void use_deferred_icons();
