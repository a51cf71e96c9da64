#pragma once
// What the key filters and focus handlers of the data and module windows
// share: the keys that only move the focus, and which focus losses are the
// user leaving a field (its Validate) rather than a popup, a menu or another
// window taking the focus for a while.

#include <Qt>

// Tab and Backtab pass every filter: they move the focus.
bool navigation_key(int key);

// A field that loses the focus for this reason has been left: the focus is
// not coming back from a popup, the menu bar or another window.
bool leaves_field(Qt::FocusReason reason);
