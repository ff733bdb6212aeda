import QtQuick
import QtQuick.Controls

// The menu of a title bar's "Plus d'actions" button: opens under `button`,
// its right edge on the button's, as wide as its longest entry, which is
// never cut.
Menu {
    id: root

    required property Item button

    y: button.height
    x: button.width - width
    width: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i) as MenuItem
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return Math.max(implicitWidth, widest + leftPadding + rightPadding)
    }
}
