#pragma once
// The two start-up commands that place the AR camera and the target set, one row each: the object
// name, its template and the error logged when it is there already.
#include "app/core/BaseCommand.hpp"

#include <string_view>

namespace app {

struct AddARObjectRow {
    std::string_view objectName;
    std::string_view templatePath;
    std::string_view existsError;
};

class AddARObjectCommand : public BaseCommand {
  public:
    explicit AddARObjectCommand(const AddARObjectRow& row) : row_(row) {}
    void Execute() override;

  private:
    const AddARObjectRow& row_;
};

class AddEasyARCameraCommand : public AddARObjectCommand {
  public:
    AddEasyARCameraCommand();
};

class AddEasyARTargetsCommand : public AddARObjectCommand {
  public:
    AddEasyARTargetsCommand();
};

} // namespace app
