// The install processor and its steps.
#pragma once
