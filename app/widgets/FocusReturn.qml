import QtQml
import QtQuick

// Gives the keyboard focus back to `scope` (a page) each time the window's
// focus falls to nothing while `active`: once a dialog, sheet or menu over
// it has closed, its keys work again without a click. Within the scope, the
// item that had the focus last takes it back.
QtObject {
    id: root

    property Item scope
    property bool active: true

    readonly property Connections watcher: Connections {
        target: root.scope ? root.scope.Window.window : null

        function onActiveFocusItemChanged() {
            if (root.active && root.scope.Window.activeFocusItem === root.scope.Window.contentItem)
                root.scope.forceActiveFocus()
        }
    }
}
