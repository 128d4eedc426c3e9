#pragma once
// What a laid-out score's page paints, as a page view paints it.
#include <vector>

#include "platform/canvas.h"
#include "platform/drawdevice.h"
#include "render/window.h"
#include "score/score.h"

namespace qs::test {

// The operations page `page` of a laid-out score paints in a style at a
// zoom.
inline std::vector<TCanvasOp> PaintedPage(TQSScore& score, int page, TQSWindowStyle style, int zoom = 100) {
  TQSPageView view;
  score.AttachWindow(&view);
  view.Zoom = zoom;
  view.Style = style;
  TRecordingCanvas rec;
  view.PaintPage(page, rec.Canvas, nullptr, zoom, zoom, 0, 0);
  score.DetachWindow(&view);
  return rec.Recorder->CanvasOps();
}

}  // namespace qs::test
