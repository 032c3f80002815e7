// The planned drawing of a frame.
#include "engine/DrawPlan.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Painter.h"

namespace torva {
namespace {

// Builds a frame's list of steps, works out what each node may leave out, then replays the steps
// on a painter. While steps are added, a stack of open clips cuts each node's opaque part down to
// what can really show. FindHidden belongs after the last added step and before Run, because Run
// only passes on the stored hidden rectangles, which are empty until then.
Rect Overlap(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w);
    const float y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The part of `bounds` under the one cover that hides most of it.
Rect LargestCover(const Rect& bounds, const std::vector<Rect>& covers) {
    Rect best;
    float bestArea = 0;
    for (const Rect& cover : covers) {
        const Rect part = Overlap(bounds, cover);
        const float area = part.w * part.h;
        // Covers are not joined: two that each hide one half of a 100 x 100 rectangle give 50 x
        // 100, and the first one found wins a tie. Without any overlap the result stays empty.
        if (area > bestArea) {
            best = part;
            bestArea = area;
        }
    }
    return best;
}

}  // namespace

void DrawPlan::Clear() {
    steps_.clear();
    clips_.clear();
}

void DrawPlan::AddNode(Node& node, const Rect& bounds, const std::optional<Rect>& opaque) {
    Step step{Kind::kNode, &node, bounds, opaque, {}};
    // Clipped away, a drawing covers nothing there.
    if (step.opaque && !clips_.empty()) step.opaque = Overlap(*step.opaque, clips_.back());
    if (step.opaque && (step.opaque->w <= 0 || step.opaque->h <= 0)) step.opaque.reset();
    steps_.push_back(step);
}

void DrawPlan::AddPushClip(const Rect& clip) {
    // The stack holds the clip cut by those around it, while the step below keeps the clip as
    // given.
    clips_.push_back(clips_.empty() ? clip : Overlap(clip, clips_.back()));
    steps_.push_back({Kind::kPushClip, nullptr, clip, std::nullopt, {}});
}

void DrawPlan::AddPopClip() {
    if (!clips_.empty()) clips_.pop_back();
    steps_.push_back({Kind::kPopClip, nullptr, {}, std::nullopt, {}});
}

void DrawPlan::FindHidden() {
    std::vector<Rect> covers;  // the opaque parts of everything drawn after the step at hand
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
        if (step->kind != Kind::kNode) continue;
        // Looked up before the node's own opaque part is added, so a node never hides itself.
        step->hidden = LargestCover(step->rect, covers);
        if (step->opaque) covers.push_back(*step->opaque);
    }
}

Rect DrawPlan::CoverOf(const Rect& area) const {
    std::vector<Rect> covers;
    for (const Step& step : steps_) {
        if (step.opaque) covers.push_back(*step.opaque);
    }
    return LargestCover(area, covers);
}

void DrawPlan::Run(Painter& painter) const {
    for (const Step& step : steps_) {
        switch (step.kind) {
            case Kind::kPushClip:
                painter.PushClip(step.rect);
                break;
            case Kind::kPopClip:
                painter.PopClip();
                break;
            case Kind::kNode:
                painter.SetHidden(step.hidden);
                step.node->Draw(painter);
                break;
        }
    }
    // The last node's hidden part must not carry over to later drawing.
    painter.SetHidden({});
}

}  // namespace torva
