/*
 * Holds the one shared state object and a folder-path helper.
 */
#include "mainwin/programstate.h"

ProgramState program_state;

QString with_trailing_slash(const QString& folder)
{
    // An empty folder becomes "/", the root.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
