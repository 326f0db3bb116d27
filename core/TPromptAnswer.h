#pragma once

// The user's answer to one candidate prompt.
enum class TPromptAnswer { Yes, No, Cancel };
