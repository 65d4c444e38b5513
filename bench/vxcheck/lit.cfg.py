# lit configured to do what vxcheck does for a suite of executables.
# Run as: lit --param suite=DIR CONFIG_DIR
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from expected_output import ExpectedOutput

config.name = 'vxcheck-bench'
config.test_format = ExpectedOutput()
config.test_source_root = lit_config.params['suite']
config.test_exec_root = os.path.dirname(__file__)
