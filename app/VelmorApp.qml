import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmor

// The running program: the navigation shell at the bottom of a page stack, and
// the answers to what the screens ask of the person through AppUi.
Item {
    id: root

    readonly property alias stack: stack
    readonly property alias home: home

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.window

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: HomeScreen {
            id: home
            objectName: "home"
        }
    }

    // A restore replaced the data: no page may keep showing the old one. The
    // pushed pages close without their back hooks (what they hold belongs to
    // the data that is gone) and the page shown is made again, once the
    // restore's own step has ended (the signal comes from the event loop).
    function showRestoredData() {
        stack.pop(null, StackView.Immediate)
        home.reloadPage()
    }

    Connections {
        target: AppBackup

        function onRestored() {
            root.showRestoredData()
        }
    }

    UiHost {
        id: uiHost
        objectName: "uiHost"
        anchors.fill: parent
        stack: stack
        mayClose: () => home.letGo()
    }
}
