import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmor

// A search box: a magnifier, the hint inside while it is empty, and a cross that
// empties it. `edited` reports every change the person makes, as typed.
TextField {
    id: root

    signal edited(string text)

    implicitHeight: Theme.fieldHeight
    leftPadding: 44
    rightPadding: clear.visible ? 40 : 12
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    font.pixelSize: Theme.bodySize + 1
    color: Theme.text
    placeholderTextColor: Theme.mutedText
    selectByMouse: true
    Material.accent: Theme.primary
    onTextEdited: edited(text)

    background: Rectangle {
        radius: height / 2
        color: root.activeFocus ? Theme.surface : "#ECEFF4"
        border.width: root.activeFocus ? 2 : 0
        border.color: Theme.primary
    }

    Icon {
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: Theme.mutedText
    }

    IconButton {
        id: clear
        objectName: "clearSearch"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        visible: root.text !== ""
        padding: 6
        iconSize: 18
        iconName: "close"
        iconColor: Theme.mutedText
        text: "Effacer"
        focusPolicy: Qt.NoFocus
        onClicked: {
            root.clear()
            root.edited("")
            root.forceActiveFocus()
        }
    }
}
