pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmor

// A labelled text field that offers texts to choose: while the person types,
// the offers for the text typed; from its drop-down arrow, those for an empty
// text. The caller gives the offers for `query`, e.g.
//     OfferField { offers: form.categoryOffers; onQueryChanged: form.offerQuery = query }
// Any text may be typed; choosing an offer (a click, or the arrows and Enter)
// puts it in the field. The offers show under the field and push what
// follows down rather than cover it, so that a click on the next field lands
// there; they close when the focus leaves the field. Escape closes them
// before anything else.
FocusScope {
    id: root

    property string label
    property string text
    // The texts offered for `query`, in the order shown.
    property var offers: []
    // What the offers are for: the text typed, or "" from the arrow.
    property string query

    signal changed(string text)

    readonly property bool offering: offerFrame.visible
    // What the offers shown add to the height under the field.
    readonly property real offersHeight: root.offering ? offerFrame.height : 0

    implicitWidth: 220
    implicitHeight: field.implicitHeight + root.offersHeight

    onActiveFocusChanged: if (!activeFocus) root.closeOffers()

    function offer(typed) {
        root.query = typed
        offerList.currentIndex = -1
        offerFrame.visible = root.offers.length > 0
    }

    function closeOffers() {
        offerFrame.visible = false
    }

    function choose(index) {
        const chosen = root.offers[index]
        root.closeOffers()
        field.text = chosen
        root.text = chosen
        root.changed(chosen)
        field.forceActiveFocus()
    }

    Field {
        id: field
        objectName: "offerText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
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
                root.closeOffers()
            else
                event.accepted = false
        }
    }

    IconButton {
        objectName: "offerArrow"
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: field.verticalCenter
        padding: 6
        iconName: "arrow_drop_down"
        iconColor: Theme.mutedText
        text: root.label
        focusPolicy: Qt.NoFocus
        onClicked: {
            if (root.offering) {
                root.closeOffers()
            } else {
                root.offer("")
                field.forceActiveFocus()
            }
        }
    }

    Rectangle {
        id: offerFrame
        objectName: "offers"
        anchors.top: field.bottom
        anchors.topMargin: -6
        width: root.width
        height: Math.min(240, offerList.contentHeight + 2 * offerList.anchors.margins)
        visible: false
        radius: 6
        color: Theme.surface
        border.color: Theme.divider

        ListView {
            id: offerList
            anchors.fill: parent
            anchors.margins: 4
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.offers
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
