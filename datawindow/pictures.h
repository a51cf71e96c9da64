#pragma once
// The small pictures every data window shows, drawn by our own code: the two
// source icons (imported file, controller) and the controller picture that
// takes dropped fields.

#include <QPixmap>

QPixmap file_source_icon(int side);
QPixmap controller_source_icon(int side);
QPixmap controller_picture(int width, int height);
