pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The preview of a finished document: its pages one under the other, and under
// them a bar with the print and share actions, both using `fileName` (as the
// print job's name, as the shared file's name). Opened through AppUi.preview.
Page {
    id: page

    // PDF bytes.
    required property var document
    required property string fileName

    signal done(var result)

    header: TitleBar {
        title: page.title
        showBack: true
        onBack: page.done(undefined)
    }

    background: Rectangle {
        color: "#E4E7EC"
    }

    PdfPreview {
        id: pdf
        document: page.document
    }

    ListView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        topMargin: 16
        bottomMargin: 16
        spacing: 16
        clip: true
        model: pdf.pageCount
        focus: true
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // The pages get their size once the page is laid out; until the person
        // scrolls, the document stays at its first page.
        property bool scrolled: false
        onMovementStarted: scrolled = true
        onContentHeightChanged: {
            if (!scrolled)
                contentY = originY - topMargin
        }

        Keys.onUpPressed: scrollBy(-60)
        Keys.onDownPressed: scrollBy(60)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_PageUp) {
                scrollBy(-height + 40)
                event.accepted = true
            } else if (event.key === Qt.Key_PageDown) {
                scrollBy(height - 40)
                event.accepted = true
            }
        }

        function scrollBy(delta) {
            scrolled = true
            contentY = Math.max(originY - topMargin,
                                Math.min(contentY + delta, originY + contentHeight - height + bottomMargin))
        }

        delegate: Item {
            id: pageItem

            required property int index

            width: pages.width
            height: sheet.height

            Rectangle {
                // The sheet's shadow.
                x: sheet.x + 1
                y: sheet.y + 2
                width: sheet.width
                height: sheet.height
                color: "#26000000"
            }
            PdfPageView {
                id: sheet
                preview: pdf
                page: pageItem.index
                width: Math.min(pages.width - 32, 900)
                height: Math.round(width * pdf.aspectRatio(pageItem.index))
                x: Math.round((pages.width - width) / 2)
            }
        }
    }

    Label {
        anchors.centerIn: parent
        visible: pdf.error !== ""
        text: pdf.error
        color: Theme.red
    }

    footer: ToolBar {
        Material.background: Theme.surface
        Material.elevation: 2

        RowLayout {
            anchors.centerIn: parent
            spacing: 8

            Button {
                id: printButton
                objectName: "printButton"
                text: "Imprimer"
                font.capitalization: Font.MixedCase
                flat: true
                enabled: pdf.pageCount > 0
                Material.foreground: Theme.primary
                contentItem: IconText {
                    iconName: "print"
                    text: printButton.text
                }
                onClicked: AppUi.printDocument(page.document, page.fileName)
            }
            Button {
                id: shareButton
                objectName: "shareButton"
                text: "Partager"
                font.capitalization: Font.MixedCase
                flat: true
                enabled: pdf.pageCount > 0
                Material.foreground: Theme.primary
                contentItem: IconText {
                    iconName: "share"
                    text: shareButton.text
                }
                onClicked: AppUi.shareDocument(page.document, page.fileName)
            }
        }
    }
}
