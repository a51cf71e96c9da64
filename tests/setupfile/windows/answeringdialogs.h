#pragma once
// The setup files' file and folder dialogs as a test answers them.

#include "setupfile/setupfiledialogs.h"

class AnsweringDialogs final : public SetupFileDialogs {
public:
    QString open_file(QWidget*, const QString& folder, const QString& filter) override
    {
        asked_folder = folder;
        asked_filter = filter;
        return answer;
    }
    QString choose_folder(QWidget*, const QString&) override { return answer; }
    QString answer;
    QString asked_folder;
    QString asked_filter;
};
