import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// An expense, new or stored, in a dialog 440 units wide: category,
// description, amount in the site's currency, date and the receipt photo.
// Opened through AppUi: "Enregistrer" closes with the expense as written,
// "Annuler", Escape or a click outside with nothing. What the fields become
// is ExpenseForm's business.
FormDialog {
    id: root

    // The expense (an Expense) and the site's currency code.
    required property var expense
    required property string currency

    function save() {
        if (form.accept())
            root.done(form.expense)
    }
    onSaveRequested: save()

    width: Math.min(440, areaWidth - 24)
    contentHeight: fields.implicitHeight
    title: form.title

    onOpened: categoryField.forceActiveFocus()

    ExpenseForm {
        id: form
        ui: AppUi
        expense: root.expense
    }

    PhotoViewer {
        id: viewer
        source: form.photoAddress
    }

    ScrollView {
        id: scroller
        objectName: "expenseFields"
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            id: fields
            width: scroller.availableWidth
            spacing: 0

            ComboField {
                id: categoryField
                objectName: "category"
                Layout.fillWidth: true
                label: "Catégorie"
                model: form.categories
                currentIndex: form.categoryIndex
                onChosen: index => form.categoryIndex = index
            }
            Field {
                objectName: "description"
                Layout.fillWidth: true
                label: "Description (ex. 10 rouleaux câble 2,5 mm²)"
                text: form.description
                onChanged: text => form.description = text
            }
            Field {
                objectName: "amount"
                Layout.fillWidth: true
                label: "Montant (" + root.currency + ")"
                keyboardType: Field.Number
                text: form.amount
                error: form.amountError
                onChanged: text => form.amount = text
            }
            DateField {
                objectName: "date"
                Layout.fillWidth: true
                label: "Date"
                value: form.date
                onChanged: date => {
                    if (date)
                        form.date = date
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 8

                AbstractButton {
                    id: thumbnail
                    objectName: "thumbnail"
                    visible: form.photo !== ""
                    implicitWidth: 60
                    implicitHeight: 60
                    hoverEnabled: true
                    Accessible.name: "Voir la photo"
                    onClicked: viewer.open()
                    Keys.onReturnPressed: viewer.open()

                    contentItem: Image {
                        source: form.photoAddress
                        fillMode: Image.PreserveAspectCrop
                        sourceSize.width: 120
                        sourceSize.height: 120
                        asynchronous: true
                        clip: true
                    }
                    background: Rectangle {
                        color: Theme.divider
                        border.width: thumbnail.visualFocus ? 2 : 0
                        border.color: Theme.primary
                    }
                }
                Button {
                    objectName: "photoButton"
                    flat: true
                    font.capitalization: Font.MixedCase
                    contentItem: IconText {
                        iconName: "add_a_photo"
                        text: form.photo !== "" ? "Changer la photo" : "Photo du reçu"
                    }
                    onClicked: form.pickPhotoClicked()
                }
                IconButton {
                    objectName: "clearPhoto"
                    visible: form.photo !== ""
                    iconName: "delete"
                    iconColor: Theme.mutedText
                    text: "Retirer la photo"
                    onClicked: form.clearPhoto()
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }
    }
}
