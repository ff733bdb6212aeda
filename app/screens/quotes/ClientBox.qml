import QtQuick
import QtQuick.Controls
import Velmor

// The quote's client in the look of a read-only field labelled "Client": the
// name and phone, or an invitation to choose one. A click, Enter or Space
// opens the client picker, unless it is read-only.
FocusScope {
    id: root

    property string text
    // False while the quote has no client: the text is then an invitation.
    property bool chosen: false
    property bool readOnly: false

    signal activated()

    implicitWidth: 220
    implicitHeight: Theme.fieldHeight + 12
    activeFocusOnTab: true

    Keys.onPressed: event => {
        if (!root.readOnly
                && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
            root.activated()
            event.accepted = true
        }
    }

    FieldFrame {
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        label: "Client"
        floating: true
        focused: root.activeFocus
        hovered: tap.hovered

        AbstractButton {
            id: tap
            anchors.fill: parent
            enabled: !root.readOnly
            focusPolicy: Qt.NoFocus
            hoverEnabled: true
            onClicked: {
                root.forceActiveFocus()
                root.activated()
            }
        }
        Label {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: icon.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font.pixelSize: Theme.bodySize + 1
            font.italic: !root.chosen
            color: root.chosen ? Theme.text : Theme.mutedText
            elide: Label.ElideRight
            maximumLineCount: 1
        }
        Icon {
            id: icon
            visible: !root.readOnly
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "person_search"
            size: 20
            color: Theme.primary
        }
    }
}
