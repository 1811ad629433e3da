#pragma once
// A white frame behind a chart and the axis captions that a form places beside it (the y caption
// above, the x caption below), so that the captions read as part of the chart instead of standing
// outside it. The frame is a plain widget under its siblings and follows their geometry; the
// chart, the captions and the layout that places them stay as the form built them.

#include <QList>

class QWidget;

namespace ChartFrame {

// The frame behind chart and captions, which must be children of one widget; it is theirs to own
// through that parent.
QWidget *Behind(QWidget *chart, const QList<QWidget *> &captions);

} // namespace ChartFrame
