#pragma once

#include "Bytes.h"
#include "ModalScript.h"
#include "QtForm.h"
#include "TempFolder.h"
#include "Unit1.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A fresh main window, shown, with a temporary folder for its files.
class WindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        window = QtWidgetOf(*form);
        ASSERT_NE(window, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override
    {
        window = nullptr;
        form.reset();
    }

    QPushButton* button(const char* name) const
    {
        auto* found = window->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* offsetField() const { return window->findChild<QLineEdit*>(QStringLiteral("Edit1")); }

    // Clicks a button as the user does, so that errors take the application's path.
    void click(const char* name, ModalScript& script) const
    {
        QPushButton* target = button(name);
        script.run([target] { QTest::mouseClick(target, Qt::LeftButton); });
    }
    void clickOpen(ModalScript& script) const { click("Button1", script); }
    void clickSave(ModalScript& script) const { click("Button2", script); }

    // Open `path` and answer the prompts with `answers`; returns the boxes seen.
    std::vector<SeenBox> openWith(const QString& path, std::vector<QMessageBox::StandardButton> answers)
    {
        ModalScript script;
        script.chooseFile(path);
        for (auto answer : answers)
            script.press(answer);
        clickOpen(script);
        return script.boxes();
    }

    // Save to `name` in the temporary folder and return what the file holds.
    Bytes saveAs(const QString& name)
    {
        ModalScript script;
        script.chooseFile(folder.path(name));
        clickSave(script);
        bool exists = false;
        Bytes saved = folder.read(name, &exists);
        EXPECT_TRUE(exists) << "Save wrote no file " << name.toStdString();
        return saved;
    }

    std::unique_ptr<TForm1> form;
    QWidget* window = nullptr; // the form's Qt window
    TempFolder folder;
};
