import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// Offers a newer version of the program. Opened through AppUi with the
// `title` and `message` of the update; "Mettre à jour" closes it with true
// (the caller then opens the download address), "Plus tard", Escape or a
// click outside close it with nothing.
Dialog {
    id: root

    // The title is the dialog's own `title`, drawn in the header below.
    required property string message

    signal done(var result)

    parent: Overlay.overlay
    // The window area; none while the popup is being made.
    readonly property real areaWidth: parent ? parent.width : 0
    anchors.centerIn: parent
    width: Math.min(440, areaWidth - 48)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.accent: Theme.primary

    onOpened: updateButton.forceActiveFocus()

    header: ColumnLayout {
        spacing: 12

        Icon {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            name: "system_update"
            color: Theme.primary
            size: 32
        }
        Label {
            objectName: "updateTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: root.title
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Label.Wrap
            color: Theme.text
            font.pixelSize: 20
        }
    }

    contentItem: Label {
        objectName: "updateMessage"
        text: root.message
        wrapMode: Label.Wrap
        font.pixelSize: Theme.bodySize + 1
        color: Theme.mutedText
    }

    footer: Pane {
        padding: 8
        rightPadding: 16
        background: null

        RowLayout {
            anchors.right: parent.right
            spacing: 8

            Button {
                objectName: "laterButton"
                text: "Plus tard"
                font.capitalization: Font.MixedCase
                flat: true
                Material.foreground: Theme.primary
                onClicked: root.close()
            }
            Button {
                id: updateButton
                objectName: "updateButton"
                text: "Mettre à jour"
                font.capitalization: Font.MixedCase
                highlighted: true
                Material.accent: Theme.primary
                onClicked: root.done(true)
                Keys.onReturnPressed: root.done(true)
                Keys.onEnterPressed: root.done(true)
            }
        }
    }
}
