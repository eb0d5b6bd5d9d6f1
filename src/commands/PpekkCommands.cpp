/*
 * Carries out the front ends' requests on a wrapper it only refers to, turning UTF-8 into the
 * PPEKK's code page on the way in and back on the way out. Nothing is kept between calls;
 * connection and configuration live in the wrapper.
 */
#include "commands/PpekkCommands.h"

#include "config/Config.h"
#include "errors/Errors.h"
#include "platform/TextCodec.h"
#include "ppekk/PpekkVariables.h"
#include "wrapper/GetVarWrapper.h"
#include "wrapper/Wrapper.h"

namespace Zorv {

bool PpekkCommands::isConnected() const { return wrapper_.isConnected(); }

void PpekkCommands::connect(const std::string& host) {
    if (host.empty()) {
        wrapper_.open();
        return;
    }
    wrapper_.open(ppekkText(host));
}

void PpekkCommands::disconnect() { wrapper_.close(); }

std::string PpekkCommands::readErrorRecord() {
    return Platform::cp1250ToUtf8(wrapper_.getVarWrapper().getString(Ppekk::kErrorRecord));
}

std::string PpekkCommands::readVariable(const std::string& name) {
    return Platform::cp1250ToUtf8(wrapper_.getVarWrapper().getString(ppekkText(name)));
}

void PpekkCommands::correct(const std::string& code) {
    // Lives until korektaBloku returns; the wrapper copies what it keeps.
    const std::string text = ppekkText(code);
    wrapper_.korektaBloku(text.c_str());
}

void PpekkCommands::readStatus(PpekkStatus& status) {
    GetVarWrapper variables = wrapper_.getVarWrapper();
    const VariableText record = variables.read(Ppekk::kErrorCode.variable);
    status.record = Platform::cp1250ToUtf8(record.text);
    // Both variables are read before either is taken apart, so an item that is no number does not
    // cost the record text. A read that throws does so outside the try below and reaches the
    // caller.
    const VariableText state = variables.read(Ppekk::kState.variable);
    // Each item read from the one text read above, into `field`.
    const auto readItem = [&](const VariableText& variable, Ppekk::VariableItem item, auto& field) {
        try {
            field = variable.item<std::int32_t>(item.position);
            return true;
        } catch (const Error& e) {
            status.unreadableItem = Ppekk::itemText(item);
            status.unreadable = describeError(e);
            return false;
        }
    };
    // The state goes first and the code is tried only if it was readable, so a code never comes
    // without a state. If both are bad, the state is the one reported.
    if (readItem(state, Ppekk::kState, status.state)) readItem(record, Ppekk::kErrorCode, status.ppekCode);
}

std::optional<std::string> PpekkCommands::host() const {
    const Config* config = wrapper_.config;
    if (!config || !config->hostRefusal.empty()) return std::nullopt;
    return Platform::cp1250ToUtf8(config->host);
}

std::optional<std::string> PpekkCommands::unsavedHostFile(const std::string& host) {
    Config* config = wrapper_.config;
    // save() stands last so that it runs only when this host is the configured one. The
    // configuration holds Windows-1250 text, hence the conversion before comparing.
    if (host.empty() || !config || config->host != Platform::utf8ToCp1250(host) || config->save()) {
        return std::nullopt;
    }
    return config->filePath();
}

void PpekkCommands::setRecovery(bool on) { wrapper_.setRecovery(on); }

}  // namespace Zorv
