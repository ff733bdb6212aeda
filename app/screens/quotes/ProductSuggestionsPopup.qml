pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// The articles whose name or reference holds what is typed in a line's
// designation, floating under it (its parent): a badge for the maker's
// articles, a person for the user's own, the price in the quote's currency.
Popup {
    id: root

    // The ProductSuggestions of the editor.
    required property var suggestions

    // The person chose the suggestion at `index`.
    signal chosen(int index)

    // Walks the suggestions with the arrow keys, chooses the current one with
    // Enter and closes them with Escape; true when the key was used.
    function handleKey(key) {
        if (key === Qt.Key_Down) {
            suggestionList.currentIndex = Math.min(suggestionList.currentIndex + 1, suggestionList.count - 1)
        } else if (key === Qt.Key_Up) {
            suggestionList.currentIndex = Math.max(suggestionList.currentIndex - 1, -1)
        } else if ((key === Qt.Key_Return || key === Qt.Key_Enter) && suggestionList.currentIndex >= 0) {
            root.chosen(suggestionList.currentIndex)
        } else if (key === Qt.Key_Escape) {
            root.suggestions.clear()
        } else {
            return false
        }
        return true
    }

    objectName: "suggestions"
    y: parent ? parent.height + 2 : 0
    width: Math.min(480, Math.max(parent ? parent.width : 0, 300))
    height: Math.min(280, suggestionList.contentHeight + topPadding + bottomPadding)
    visible: true
    closePolicy: Popup.NoAutoClose
    focus: false
    padding: 4
    background: Rectangle {
        radius: 6
        color: Theme.surface
        border.color: Theme.divider
    }

    ListView {
        id: suggestionList
        anchors.fill: parent
        clip: true
        model: root.suggestions
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onCountChanged: currentIndex = -1

        delegate: ItemDelegate {
            id: suggestion

            required property int index
            required property string name
            required property string subtitle
            required property string price
            required property bool maker

            width: ListView.view.width
            focusPolicy: Qt.NoFocus
            topPadding: 6
            bottomPadding: 6
            leftPadding: 10
            rightPadding: 10
            highlighted: ListView.isCurrentItem
            onClicked: root.chosen(index)

            contentItem: RowLayout {
                spacing: 10

                Icon {
                    name: suggestion.maker ? "check" : "people"
                    size: 18
                    color: suggestion.maker ? "#2E7D32" : Theme.mutedText
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    Label {
                        Layout.fillWidth: true
                        text: suggestion.name
                        font.pixelSize: Theme.bodySize
                        color: Theme.text
                        elide: Label.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: suggestion.subtitle
                        font.pixelSize: Theme.smallSize
                        color: Theme.mutedText
                        elide: Label.ElideRight
                        maximumLineCount: 1
                    }
                }
                Label {
                    text: suggestion.price
                    font.pixelSize: Theme.smallSize + 1
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
            }
        }
    }
}
