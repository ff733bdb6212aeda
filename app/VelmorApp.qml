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

    // During a restore nothing else may write: from the person's "Restaurer"
    // until the restored data is shown, the window takes no input.
    Popup {
        objectName: "restoring"
        parent: Overlay.overlay
        anchors.centerIn: parent
        visible: AppBackup.restoring
        modal: true
        closePolicy: Popup.NoAutoClose
        padding: 24
        Material.accent: Theme.primary

        Row {
            spacing: 16

            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                running: AppBackup.restoring
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "Restauration en cours…"
                font.pixelSize: Theme.mediumTitleSize
                color: Theme.text
            }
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
