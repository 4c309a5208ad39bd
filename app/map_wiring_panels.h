#pragma once
// The dock panels and the map: when a panel of the left dock is closed, the
// map is laid out again one second later (Timer1), once the dock has given
// its width back to the map area.
class QTimer;

namespace corvane {

class TForm1;

// Closing a dock panel (its tab's close button, or the whole dock going
// away) starts Timer1 once; its timeout redraws the map a single time.
void wireDockPanelRedraw(TForm1& form1, QTimer& Timer1);

}  // namespace corvane
