#pragma once

class QWidget;

// The soft frame of the upgrade and download dialogs, painted over the whole (translucent) widget before
// its children: a six-layer shadow, the white card with curved corners and the header picture clipped to
// the card.
void paintAppUpdateFrame(QWidget *widget);
