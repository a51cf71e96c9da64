#pragma once
// The option rules of the e-mail window: what the encoding buttons, the
// priority list and the four check boxes set, and which controls they enable,
// tick, show and how tall the options frame is. The window mirrors this.

#include <QtGlobal>

constexpr int kOptionsFrameShort = 2475; // twips: log-in fields hidden
constexpr int kOptionsFrameTall = 3555;  // twips: log-in fields shown

// Priority list entries in order, and the value each sets.
constexpr int kPriorityValues[3] = {3, 1, 5}; // "Normal", "High", "Low"

struct EmailOptions {
    // Option fields.
    qint16 opt_login = 0;
    qint16 opt_pop_login = 0;
    qint16 opt_receipt = 0;
    qint16 opt_html = 0;
    qint32 opt_encode = 0;
    qint32 opt_priority = 3;
    // What the controls show.
    bool mime_chosen = true;
    bool html_checked = false;
    bool receipt_checked = false;
    bool login_checked = false;
    bool pop_login_checked = false;
    bool html_enabled = true;
    bool receipt_enabled = true;
    bool login_enabled = true;
    bool priority_enabled = true;
    bool pop_server_visible = false;
    int priority_index = -1;
    int frame_height = kOptionsFrameShort;

    // The encoding buttons: 0 MIME, 1 UUEncode.
    void scegli_codifica(int index);
    // The priority list: the entry selected (-1 none keeps the value).
    void scegli_priorita(int index);
    // The priority list's keys: only the up and down arrows reach it; true
    // when the key moved the selection.
    bool tasto_priorita(int qt_key);
    void html(bool ticked);
    void receipt(bool ticked);
    void login(bool ticked);
    void pop_login(bool ticked);

    bool operator==(const EmailOptions&) const = default;
};
