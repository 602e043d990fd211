#pragma once

class QWidget;

namespace vendara {

// The tag of the overlay view in its window.
inline constexpr int LoadingOverlayTag = -10;

// Covers the key window (or `window`) with a dimmed view holding a spinner and "Loading..".
void showLoadingOverlay(QWidget *window = nullptr);
// Queues the removal of the overlay from the key window (or `window`); nothing happens when
// there is none.
void hideLoadingOverlay(QWidget *window = nullptr);

} // namespace vendara
