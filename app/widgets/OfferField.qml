pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmor

// A labelled text field that offers texts to choose: while the person types,
// those `offersFor(text)` gives; from its drop-down arrow, those of an empty
// text. Any text may be typed; choosing an offer (a click, or the arrows and
// Enter) puts it in the field. Escape closes the offers before anything else.
FocusScope {
    id: root

    property string label
    property string text
    // The offers for a text, in the order shown.
    property var offersFor: typed => []

    signal changed(string text)

    readonly property bool offering: offers.visible

    implicitWidth: 220
    implicitHeight: field.implicitHeight

    function offer(typed) {
        offerList.model = root.offersFor(typed)
        offerList.currentIndex = -1
        offers.visible = offerList.count > 0
    }

    function choose(index) {
        const chosen = offerList.model[index]
        offers.close()
        field.text = chosen
        root.text = chosen
        root.changed(chosen)
        field.forceActiveFocus()
    }

    Field {
        id: field
        objectName: "offerText"
        anchors.fill: parent
        focus: true
        label: root.label
        text: root.text
        onChanged: typed => {
            root.text = typed
            root.changed(typed)
            root.offer(typed)
        }

        Keys.onShortcutOverride: event => event.accepted = root.offering && event.key === Qt.Key_Escape
        Keys.onPressed: event => {
            if (!root.offering)
                return
            event.accepted = true
            if (event.key === Qt.Key_Down)
                offerList.currentIndex = Math.min(offerList.currentIndex + 1, offerList.count - 1)
            else if (event.key === Qt.Key_Up)
                offerList.currentIndex = Math.max(offerList.currentIndex - 1, -1)
            else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && offerList.currentIndex >= 0)
                root.choose(offerList.currentIndex)
            else if (event.key === Qt.Key_Escape)
                offers.close()
            else
                event.accepted = false
        }
    }

    IconButton {
        objectName: "offerArrow"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        padding: 6
        iconName: "arrow_drop_down"
        iconColor: Theme.mutedText
        text: root.label
        focusPolicy: Qt.NoFocus
        onClicked: {
            if (root.offering) {
                offers.close()
            } else {
                root.offer("")
                field.forceActiveFocus()
            }
        }
    }

    Popup {
        id: offers
        objectName: "offers"
        y: root.height - 6
        width: root.width
        height: Math.min(240, offerList.contentHeight + topPadding + bottomPadding)
        closePolicy: Popup.CloseOnPressOutsideParent
        focus: false
        padding: 4
        background: Rectangle {
            radius: 6
            color: Theme.surface
            border.color: Theme.divider
        }

        ListView {
            id: offerList
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            currentIndex: -1
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: offer

                required property int index
                required property string modelData

                width: ListView.view.width
                focusPolicy: Qt.NoFocus
                topPadding: 8
                bottomPadding: 8
                text: modelData
                font.pixelSize: Theme.bodySize
                highlighted: ListView.isCurrentItem
                onClicked: root.choose(index)
            }
        }
    }
}
