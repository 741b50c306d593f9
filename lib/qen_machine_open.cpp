// The definition left open where a parse failed, found by a second run.
//
// A failed parse has unwound its frames by the time it reports, and keeping
// the innermost open frame up to date while matching would cost every parse
// a walk of its frames at each failure it notes where it got furthest. So
// the first run keeps one number only, the work it had taken when it noted
// its last failure at the furthest place (a store beside the notes it makes
// there anyway), and a parse that failed runs again with its work budget
// just below that number. The machine takes the same steps in the same order
// for the same program, text and options, so the second run reaches the
// same step and stops there, before the frames unwind, and reads them.
//
// The last failure noted there, not the first: at the end of "[1, 2" the
// first is the digits' repetition ending inside the number, which then
// matched; the last is the ']' the array still needed.
//
// The step stopped at is the one whose work reached that number, a little
// before the note itself. In between the machine only tries the element it
// took the work for, or leaves failed definitions, and a definition that
// fails notes itself where it began: at the furthest place only when it
// began there, and so did every frame above it. The innermost definition
// that began before the furthest place is therefore the same at the step
// as at the note. (The fast paths that pass many failures at once check
// that their work fits the budget first; in the second run they decline at
// the stop and try the same elements one by one, which stops within the
// same frame or in a definition entered at the furthest place.)
#include "qen_machine.h"
#include "qen_machine_frame.h"

namespace qen::detail {

void machine_parse::find_open_definition(std::uint64_t note_work, const char* failure) {
    open_failure_ = failure;
    tally_.stop_after(note_work - 1, *this);
}

// Groups are parts of their definition's elements, not definitions.
void machine_parse::stopped() {
    for (auto f = frames_.rbegin(); f != frames_.rend(); ++f) {
        if (f->rule->group || f->first_step >= open_failure_) continue;
        open_ = {f->rule, f->first_step};
        return;
    }
}

}  // namespace qen::detail
