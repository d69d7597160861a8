#pragma once

namespace desk::posting {

// The operator's answer when a registration's settlement does not square with its total: back to
// the registration (Torna), the difference as change in cash (Resto), a compensation row on the
// agents' column (Compensa), or posted with the difference left open (Forza).
enum class SquaringChoice { Torna = 0, Resto = 1, Compensa = 2, Forza = 3 };

} // namespace desk::posting
