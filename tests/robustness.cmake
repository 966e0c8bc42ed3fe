# Tests of the robustness area.
