pragma Singleton
import QtQml

// The back hook of a page: an optional `function back()` that the shell calls
// when the person goes back from the page (Escape, Alt+Left, the Back key,
// another destination, closing the window). The page leaves by emitting
// `done(…)` once it is ready to (an editor stores its changes first, a form
// asks), and otherwise stays.
QtObject {
    // Asks `page` to go back; false when it has no hook, and the caller then
    // closes it at once.
    function ask(page): bool {
        if (!page || typeof page.back !== "function")
            return false
        page.back()
        return true
    }
}
