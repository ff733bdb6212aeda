import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Velmor

// The "Plus d'actions" button of a title bar: opens its `menu` (declared
// inside the button, placed by the page). Its tooltip keeps away while the
// menu is open, where it would cover the first entry.
IconButton {
    id: root

    // The menu of whichever style the page draws with.
    required property T.Menu menu

    iconName: "more_vert"
    iconColor: Theme.titleBarText
    text: "Plus d'actions"
    ToolTip.visible: hovered && !menu.visible
    onClicked: menu.open()
}
