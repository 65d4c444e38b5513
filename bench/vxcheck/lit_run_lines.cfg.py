# lit configured the usual way: each case is a NAME.test file whose RUN
# lines run the program on its input and compare its output with cmp.
# lit's time limit needs the psutil module, so these tests have none.
import lit.formats

config.name = 'vxcheck-bench-run-lines'
config.test_format = lit.formats.ShTest(execute_external=False)
config.suffixes = ['.test']
