#pragma once

class QWidget;

namespace desk::controls {

class Edit;

// The box in which the windows that read a desk's books take the cash desk: whole numbers of two
// digits, proposed with the desk given.
Edit *cashDeskBox(int desk, QWidget *parent);

} // namespace desk::controls
