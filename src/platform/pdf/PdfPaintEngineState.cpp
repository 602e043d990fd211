/*
 * Tracks the painter state that Qt reports and writes only the PDF graphics-state operators that
 * differ from what the content stream already holds. updateState stores the pen, brush, transform
 * and opacity and queues clip changes. syncClip replays the clip stack inside its own q block at
 * the next draw. setAlphas, setFillColor and setStroke compare against m_emitted, which push and
 * pop save and restore along with q and Q, so the cache matches the stream after each restore.
 */
#include "platform/pdf/PdfPaintEngine.h"

#include "platform/pdf/PdfOperands.h"

namespace vendara {

namespace {

int capOf(Qt::PenCapStyle cap) {
    return cap == Qt::RoundCap ? 1 : cap == Qt::SquareCap ? 2 : 0;
}

int joinOf(Qt::PenJoinStyle join) {
    return join == Qt::RoundJoin ? 1 : join == Qt::BevelJoin ? 2 : 0;
}

} // namespace

void PdfPaintEngine::updateState(const QPaintEngineState &state) {
    const DirtyFlags flags = state.state();
    // The clip comes in the coordinates of the transform that comes with it.
    if (flags & DirtyTransform) {
        // Applied before the clip flags, so a clip arriving together with a new transform is
        // mapped by that new transform.
        m_transform = state.transform();
    }
    if (flags & DirtyPen) {
        m_pen = state.pen();
    }
    if (flags & DirtyBrush) {
        m_brush = state.brush();
    }
    if (flags & DirtyBrushOrigin) {
        m_brushOrigin = state.brushOrigin();
    }
    if (flags & DirtyOpacity) {
        m_opacity = state.opacity();
    }
    if (flags & DirtyClipPath) {
        // Clips are stored in device space, so later transform changes leave them where they were.
        applyClip(m_transform.map(state.clipPath()), state.clipOperation());
    }
    if (flags & DirtyClipRegion) {
        QPainterPath path;
        path.addRegion(state.clipRegion());
        applyClip(m_transform.map(path), state.clipOperation());
    }
    if (flags & DirtyClipEnabled) {
        m_clipEnabled = state.isClipEnabled();
        // This only marks the clip dirty; syncClip replays the stack at the next draw.
        m_clipDirty = true;
    }
}

void PdfPaintEngine::applyClip(const QPainterPath &devicePath, Qt::ClipOperation operation) {
    if (operation == Qt::NoClip) {
        // NoClip drops the whole stack; IntersectClip keeps the earlier paths, so syncClip applies
        // them all.
        m_clips.clear();
        m_clipEnabled = false;
    } else {
        if (operation == Qt::ReplaceClip) {
            m_clips.clear();
        }
        m_clips.push_back(devicePath);
        m_clipEnabled = true;
    }
    m_clipDirty = true;
}

void PdfPaintEngine::push() {
    m_content += "q\n";
    // m_emitted is saved alongside q, so pop can restore what Q restores in the reader.
    m_saved.push_back(m_emitted);
}

void PdfPaintEngine::pop() {
    m_content += "Q\n";
    m_emitted = m_saved.back();
    m_saved.pop_back();
}

void PdfPaintEngine::syncClip() {
    if (!m_clipDirty) {
        return;
    }
    m_clipDirty = false;
    // The previous clip has its own q block, and closing it with Q is the only way to widen a PDF
    // clip; state set inside that block is undone too, and pop mirrors that in m_emitted.
    if (m_clipOpen) {
        pop();
        m_clipOpen = false;
    }
    if (!m_clipEnabled || m_clips.empty()) {
        return;
    }
    push();
    m_clipOpen = true;
    // Each clip narrows the one before: PDF intersects them as they come.
    for (const QPainterPath &clip : m_clips) {
        if (clip.isEmpty()) {
            // An empty path clips everything away: a closed path at one point encloses no area.
            m_content += "0 0 m h W n\n";
            continue;
        }
        // The paths are already in device space, hence the identity transform.
        appendPath(clip, QTransform());
        m_content += clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
    }
}

void PdfPaintEngine::setAlphas(qreal fill, qreal stroke) {
    const int f = qBound(0, qRound(fill * m_opacity * 255), 255);
    const int s = qBound(0, qRound(stroke * m_opacity * 255), 255);
    // Example: fill 0.5 and stroke 1 at opacity 1 give f = 128, s = 255 and key 128 * 256 + 255 =
    // 33023.
    const int key = f << 8 | s;
    if (key == m_emitted.alphas) {
        return;
    }
    int number = m_gsByAlphas.value(key, -1);
    if (number < 0) {
        // Numbers are dense from 0 in order of first use; each distinct pair gets one ExtGState
        // entry in m_gsEntries, which later uses share.
        number = int(m_gsByAlphas.size());
        m_gsByAlphas.insert(key, number);
        m_gsEntries += "/GS";
        appendPdfNumber(m_gsEntries, number);
        m_gsEntries += " << /Type /ExtGState /ca ";
        appendPdfNumber(m_gsEntries, f / 255.0);
        m_gsEntries += " /CA ";
        appendPdfNumber(m_gsEntries, s / 255.0);
        m_gsEntries += " >> ";
    }
    m_content += "/GS";
    appendPdfNumber(m_content, number);
    m_content += " gs\n";
    m_emitted.alphas = key;
}

void PdfPaintEngine::setFillColor(const QColor &color) {
    // Alpha is forced to 255 so that colours differing only in alpha compare equal; alpha travels
    // through setAlphas.
    const QRgb rgb = color.rgb() | 0xFF000000;
    if (m_emitted.fillPattern >= 0 || m_emitted.fill != rgb) {
        appendPdfColor(m_content, rgb);
        m_content += " rg\n";
        m_emitted.fill = rgb;
        m_emitted.fillPattern = -1;
    }
}

void PdfPaintEngine::setStroke(qreal widthScale) {
    const QColor color = m_pen.color();
    const QRgb rgb = color.rgb() | 0xFF000000;
    if (m_emitted.stroke != rgb) {
        appendPdfColor(m_content, rgb);
        m_content += " RG\n";
        m_emitted.stroke = rgb;
    }
    // A solid brush keeps its fill alpha, so a path that is filled and stroked keeps both alphas;
    // any other brush gives a fill alpha of 1.
    setAlphas(m_brush.style() == Qt::SolidPattern ? m_brush.color().alphaF() : 1, color.alphaF());
    const qreal width = m_pen.widthF() * widthScale;
    if (width != m_emitted.lineWidth) {
        appendPdfNumber(m_content, width, 4);
        m_content += " w\n";
        m_emitted.lineWidth = width;
    }
    const int cap = capOf(m_pen.capStyle());
    if (cap != m_emitted.cap) {
        appendPdfNumber(m_content, cap);
        m_content += " J\n";
        m_emitted.cap = cap;
    }
    const int join = joinOf(m_pen.joinStyle());
    if (join != m_emitted.join) {
        appendPdfNumber(m_content, join);
        m_content += " j\n";
        m_emitted.join = join;
    }
    // Qt's limit counts half widths from the join, PDF's whole widths along the miter.
    if (join == 0 && m_pen.miterLimit() * 2 != m_emitted.miter) {
        // Example: a Qt limit of 2 is written as 4.
        appendPdfNumber(m_content, m_pen.miterLimit() * 2);
        m_content += " M\n";
        m_emitted.miter = m_pen.miterLimit() * 2;
    }
    QByteArray dash = "[";
    if (m_pen.style() != Qt::SolidLine) {
        // Dashes are in pen widths; a hairline's in dots.
        const qreal unit = (m_pen.widthF() > 0 ? m_pen.widthF() : 1) * widthScale;
        for (const qreal length : m_pen.dashPattern()) {
            // Example: pen width 2 with pattern 4, 2 writes [8 4 ] and then the offset, also
            // scaled.
            appendPdfNumber(dash, length * unit, 3);
            dash += ' ';
        }
        dash += "] ";
        appendPdfNumber(dash, m_pen.dashOffset() * unit, 3);
    } else {
        dash += "] 0";
    }
    // The whole string, offset included, is compared, so d is written only when the pattern
    // changes.
    if (dash != m_emitted.dash) {
        m_content += dash;
        m_content += " d\n";
        m_emitted.dash = dash;
    }
}

} // namespace vendara
