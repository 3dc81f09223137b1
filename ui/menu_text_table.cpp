#include "ui/menu_text_table.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <fstream>
#include <sstream>

#include "core/platform/profile.h"

namespace orvando {
namespace {

constexpr const char* kSection = "MenuText";

}  // namespace

QString MenuTextTable::Replacement(const std::string& fileText, const QString& text,
                                   const QString& hint) {
    // The item as the menu shows it, hint included, is the key; the bare text is accepted
    // too, so that a file need not repeat key hints it does not change.
    QStringList keys;
    if (!hint.isEmpty()) keys << text + QLatin1Char('\t') + hint;
    keys << text;
    for (const QString& key : keys) {
        std::string value;
        if (Profile::FindValue(fileText, kSection, key.toStdString(), &value))
            return QString::fromStdString(value).left(kMostCharacters);
    }
    return text;
}

bool MenuTextTable::Apply(QMenuBar& bar) const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    ApplyTo(bar, text.str());
    return true;
}

void MenuTextTable::ApplyTo(QWidget& menu, const std::string& fileText) const {
    for (QAction* item : menu.actions()) {
        if (item->isSeparator()) continue;
        if (QMenu* submenu = item->menu()) ApplyTo(*submenu, fileText);
        const QVariant resource = item->property(kResourceTextProperty);
        QString text = resource.isValid() ? resource.toString() : item->text();
        QString hint;
        if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
            hint = text.mid(tab + 1);
            text = text.left(tab);
        }
        const QString replaced = Replacement(fileText, text, hint);
        if (replaced != text) item->setText(replaced);
    }
}

}  // namespace orvando
