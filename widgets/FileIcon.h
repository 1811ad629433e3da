#pragma once
// An icon from an image file that is read when the icon is first drawn, not when it is made, and
// kept only at the sizes it is drawn at. QIcon::addFile decodes the whole image at once and keeps
// it: the service page's four 512 x 512 button images, drawn at 40 x 40 on both inner pages, cost
// eight decodings at start-up and 8 MB that nothing ever shows.
//
// The icon reports the file's own size as its one available size (normal mode, off state), as an
// icon with the file added at its natural size would, and draws like one: scaled down smoothly,
// the style's generated pixmap for the disabled, active and selected modes.

#include <QIcon>
#include <QString>

namespace FileIcon {

// A null icon when the file cannot be read as an image (its header is checked, nothing decoded).
QIcon FromFile(const QString &path);

} // namespace FileIcon
